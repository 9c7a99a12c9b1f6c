#pragma once
// The servers' TLS settings, shared by the HTTP core (HTTPS) and the room
// servers (WSS): TLS 1.2 or later with the certificate chain and private key
// of HttpTls.
#include <boost/asio/ssl/context.hpp>

#include <memory>

#include "server/http/http_core.h"

namespace zv::server {

// Throws std::runtime_error naming the file that cannot be used, or saying
// that the key does not belong to the certificate.
std::unique_ptr<boost::asio::ssl::context> serverTlsContext(const HttpTls& tls);

}  // namespace zv::server

/*
 * Builds a server-side OpenSSL context from a PEM certificate chain and private key, and returns
 * it only once both have loaded and are found to match.
 */
#include "server/http/tls_context.h"

#include <openssl/ssl.h>

#include <stdexcept>
#include <string>

namespace zv::server {

std::unique_ptr<boost::asio::ssl::context> serverTlsContext(const HttpTls& tls) {
  namespace ssl = boost::asio::ssl;
  auto c = std::make_unique<ssl::context>(ssl::context::tls_server);
  // tls_server negotiates the protocol version, so the older ones are ruled out one by one,
  // leaving TLS 1.2 and up.
  c->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                 ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                 ssl::context::single_dh_use);
  // Asio's own error does not name the file, so it is caught and rethrown with the file's role and
  // path.
  auto use = [](const std::string& what, const std::string& file, auto load) {
    try {
      load();
    } catch (const boost::system::system_error& e) {
      throw std::runtime_error("cannot use the TLS " + what + " " + file + ": " + e.what());
    }
  };
  use("certificate", tls.certificateFile,
      [&] { c->use_certificate_chain_file(tls.certificateFile); });
  use("private key", tls.privateKeyFile,
      [&] { c->use_private_key_file(tls.privateKeyFile, ssl::context::pem); });
  // Needs both files loaded, hence last.
  if (SSL_CTX_check_private_key(c->native_handle()) != 1)
    throw std::runtime_error("the TLS private key " + tls.privateKeyFile +
                             " does not belong to the certificate " + tls.certificateFile);
  return c;
}

}  // namespace zv::server

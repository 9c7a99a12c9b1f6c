#pragma once
// Journal: what the application showed or did outside the scene graph (toasts,
// shares, popups, opened addresses, vibrations, sounds), by channel, so that a
// test or the driver can read back what happened since it last looked.
#include <map>
#include <string>
#include <vector>

namespace zv {

class Journal {
 public:
  void record(const std::string& channel, std::string entry) {
    channels_[channel].push_back(std::move(entry));
  }
  // Entries of channel since the last take of that channel.
  std::vector<std::string> take(const std::string& channel) {
    auto it = channels_.find(channel);
    if (it == channels_.end()) return {};
    auto out = std::move(it->second);
    it->second.clear();
    return out;
  }
  const std::vector<std::string>& peek(const std::string& channel) { return channels_[channel]; }

 private:
  std::map<std::string, std::vector<std::string>> channels_;
};

}  // namespace zv

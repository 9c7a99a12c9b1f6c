#pragma once
// Device services: what the phone offers the application. The headless host
// records every call in the journal so tests and the driver can read them back.
#include <string>

namespace zv {

enum class Orientation { Portrait, Landscape };

class DeviceServices {
 public:
  virtual ~DeviceServices() = default;
  virtual void toast(const std::string& text) = 0;   // short toast
  virtual void share(const std::string& text) = 0;   // platform share sheet
  virtual void openUrl(const std::string& url) = 0;  // default handler for an address
  virtual void vibrate() = 0;
  virtual bool internetReachable() = 0;
  virtual void setOrientation(Orientation o) = 0;
  virtual void setSleepTimeout(int seconds) = 0;  // -1: never sleep
  virtual std::string appVersion() = 0;           // e.g. "1.0"
  virtual void showKeyboard(bool visible) = 0;
  virtual void quit() = 0;  // ends the application
  virtual bool quitRequested() const = 0;
};

}  // namespace zv

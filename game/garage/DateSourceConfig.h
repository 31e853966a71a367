#pragma once
// Where the daily bonus asks for today's date: any HTTP server whose answers carry a standard Date
// header. The app fills it from its --date-url flag or the MOPO_DATE_URL environment variable and offers
// it through engine.services(); without one the built-in default is used.
#include <string>
#include <string_view>

namespace mopo {

struct DateSourceConfig {
  static constexpr std::string_view flag = "--date-url";
  static constexpr std::string_view environmentVariable = "MOPO_DATE_URL";
  // The game's own back-end on this machine, which answers with a Date header like any web server.
  static constexpr std::string_view defaultUrl = "http://127.0.0.1:8780/";

  std::string url = std::string(defaultUrl);

  // The default, or MOPO_DATE_URL when it is set and not empty. A flag, read by the app, goes over it.
  static DateSourceConfig fromEnvironment();
};

}  // namespace mopo

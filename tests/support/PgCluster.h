#pragma once
// A throw-away PostgreSQL 15 cluster for tests: initdb and pg_ctl in a temporary folder, listening only
// on a socket in that folder. Run as root, the cluster runs as the unprivileged user "nobody"
// (PostgreSQL refuses root). Stopped and removed by the destructor.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace mopo::test {

class PgCluster {
 public:
  static constexpr const char* kBin = "/usr/lib/postgresql/15/bin";

  // True when the PostgreSQL binaries are installed; without them the tests skip.
  static bool available() { return std::filesystem::exists(std::string(kBin) + "/initdb"); }

  PgCluster() {
    char pattern[] = "/tmp/mopo-pg-XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir_ = pattern;
    std::string as;
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (!nobody || chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return;
      as = "setpriv --reuid=" + std::to_string(nobody->pw_uid) + " --regid=" + std::to_string(nobody->pw_gid) +
           " --clear-groups ";
    }
    as_ = as;
    const std::string bin = kBin;
    if (run(bin + "/initdb -D " + dir_ + "/data -U mopo --auth=trust -E UTF8 --locale=C >" + dir_ + "/initdb.log 2>&1") &&
        run(bin + "/pg_ctl -D " + dir_ + "/data -l " + dir_ + "/server.log -w -t 60 -o \"-k " + dir_ +
            " -c listen_addresses='' -c max_connections=200\" start >/dev/null 2>&1"))
      running_ = true;
  }

  ~PgCluster() {
    if (running_) run(std::string(kBin) + "/pg_ctl -D " + dir_ + "/data -m immediate -w stop >/dev/null 2>&1");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  bool running() const { return running_; }
  std::string dsn(const std::string& db = "postgres") const {
    return "host=" + dir_ + " user=mopo dbname=" + db;
  }
  // Runs SQL in a database of the cluster; true when psql succeeded.
  bool psql(const std::string& db, const std::string& sql) const {
    return run("psql -q -v ON_ERROR_STOP=1 -h " + dir_ + " -U mopo -d " + db + " -c \"" + sql + "\" >/dev/null 2>&1");
  }
  // Creates an empty database and returns its connection string.
  std::string freshDatabase() {
    const std::string name = "t" + std::to_string(++databases_);
    psql("postgres", "CREATE DATABASE " + name);
    lastDatabase_ = name;
    return dsn(name);
  }
  const std::string& lastDatabase() const { return lastDatabase_; }

 private:
  bool run(const std::string& command) const { return std::system((as_ + command).c_str()) == 0; }

  std::string dir_;
  std::string as_;
  bool running_ = false;
  int databases_ = 0;
  std::string lastDatabase_;
};

}  // namespace mopo::test

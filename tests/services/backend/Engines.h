#pragma once
// The two storage engines as test parameters: each gives a fresh empty store and reopens it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/PgCluster.h"
#include "services/backend/PostgresStorage.h"
#include "services/backend/SqliteStorage.h"

namespace mopo::test {

struct SqliteEngine {
  static constexpr const char* kName = "sqlite";
  // An empty folder per store; the file inside it is created on first open.
  static std::string fresh() {
    char pattern[] = "/tmp/mopo-sqlite-XXXXXX";
    if (!mkdtemp(pattern)) return "";
    return std::string(pattern) + "/backend.db";
  }
  static std::unique_ptr<backend::Storage> open(const std::string& where) {
    return std::make_unique<backend::SqliteStorage>(where);
  }
  static void discard(const std::string& where) {
    std::filesystem::remove_all(std::filesystem::path(where).parent_path());
  }
};

struct PostgresEngine {
  static constexpr const char* kName = "postgres";
  static PgCluster& cluster() {
    static PgCluster c;
    return c;
  }
  // Empty when PostgreSQL is not installed (the tests then skip); fails when it is but will not start.
  static std::string fresh() {
    if (!PgCluster::available()) return "";
    EXPECT_TRUE(cluster().running()) << "PostgreSQL is installed but the test cluster did not start";
    return cluster().running() ? cluster().freshDatabase() : "";
  }
  static std::unique_ptr<backend::Storage> open(const std::string& where) {
    return std::make_unique<backend::PostgresStorage>(where);
  }
  static void discard(const std::string&) {}
};

struct EngineNames {
  template <typename T>
  static std::string GetName(int) {
    return T::kName;
  }
};

using BothEngines = ::testing::Types<SqliteEngine, PostgresEngine>;

}  // namespace mopo::test

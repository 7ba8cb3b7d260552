// The SQLite back end: one connection to the file, write-ahead logging, statements prepared
// once and kept for the connection's life.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "history/database.h"
#include "platform/private_file.h"

namespace history {
namespace {

// A writer waits this long for another program's lock before the write is tried again later.
constexpr int kBusyTimeoutMs = 250;

class SqliteRow final : public Row {
 public:
  explicit SqliteRow(sqlite3_stmt* statement) : statement_(statement) {}
  bool isNull(int column) const override {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
  }
  std::int64_t integer(int column) const override {
    return sqlite3_column_int64(statement_, column);
  }
  std::string bytes(int column) const override {
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return data ? std::string(static_cast<const char*>(data), size) : std::string();
  }

 private:
  sqlite3_stmt* statement_;
};

class SqliteDatabase final : public Database {
 public:
  explicit SqliteDatabase(std::string path) : path_(std::move(path)) {}
  ~SqliteDatabase() override { close(); }

  const std::string& name() const override { return path_; }
  bool isOpen() const override { return db_ != nullptr; }

  std::optional<StoreError> open(bool create) override {
    close();
    if (::access(path_.c_str(), F_OK) != 0) {
      if (!create) return StoreError{StoreError::Kind::empty, path_ + ": no match history yet"};
      // Made private before SQLite opens it; its journal files take the same mode.
      platform::makeParentDirectories(path_);
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0) {
        return StoreError{StoreError::Kind::unwritable,
                          path_ + ": cannot be made (" + std::strerror(errno) + ")"};
      }
      ::close(fd);
    }
    const int opened = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (opened != SQLITE_OK) return failure(opened);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // The first statement reads the file's header: a file that is no database fails here,
    // and nothing is written to it.
    if (auto error = run("PRAGMA journal_mode = WAL", {})) return error;
    if (auto error = run("PRAGMA synchronous = NORMAL", {})) return error;
    if (auto error = run("PRAGMA foreign_keys = ON", {})) return error;
    return std::nullopt;
  }

  void close() override {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

  std::optional<StoreError> run(std::string_view sql, const std::vector<Param>& params,
                                const RowHandler& onRow = {}) override {
    if (!db_) return StoreError{StoreError::Kind::failed, path_ + ": not open"};
    sqlite3_stmt* statement = prepared(sql);
    if (!statement) return failure(sqlite3_errcode(db_));
    for (std::size_t i = 0; i < params.size(); ++i) {
      const Param& param = params[i];
      const std::string name = "$" + std::to_string(i + 1);
      const int index = sqlite3_bind_parameter_index(statement, name.c_str());
      if (index == 0) continue;  // the statement does not use it
      switch (param.type) {
        case Param::Type::integer: sqlite3_bind_int64(statement, index, param.integer); break;
        case Param::Type::bytes:
          // A zero-length blob, not NULL, for an empty text.
          sqlite3_bind_blob64(statement, index, param.bytes.empty() ? "" : param.bytes.data(),
                              param.bytes.size(), SQLITE_TRANSIENT);
          break;
        case Param::Type::text:
          sqlite3_bind_text64(statement, index, param.bytes.data(), param.bytes.size(),
                              SQLITE_TRANSIENT, SQLITE_UTF8);
          break;
      }
    }
    int stepped;
    const SqliteRow row(statement);
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
      if (onRow) onRow(row);
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (stepped != SQLITE_DONE) return failure(stepped);
    return std::nullopt;
  }

  std::optional<StoreError> begin(bool) override {
    // Every transaction of the history writes: taking the write lock at once means a lock
    // that is held shows at the start instead of in the middle.
    return run("BEGIN IMMEDIATE", {});
  }

  std::string_view tableQuery() const override {
    return "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = $1";
  }
  std::string_view keyColumn() const override { return "INTEGER PRIMARY KEY"; }
  std::string_view bytesType() const override { return "BLOB"; }

 private:
  sqlite3_stmt* prepared(std::string_view sql) {
    const auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK) {
      return nullptr;
    }
    statements_.emplace(std::string(sql), statement);
    return statement;
  }

  StoreError failure(int code) {
    const int system = db_ ? sqlite3_system_errno(db_) : 0;
    const std::string said = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    const std::string because = system ? std::string(" (") + std::strerror(system) + ")" : "";
    StoreError error;
    switch (code & 0xff) {
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        error = {StoreError::Kind::locked, "the file is locked by another program"};
        break;
      case SQLITE_FULL: error = {StoreError::Kind::full, "the disk is full" + because}; break;
      case SQLITE_IOERR:
        // A write past a file size limit or the end of the disk; the system's errno is
        // not always kept by then.
        if (code == SQLITE_IOERR_WRITE || system == ENOSPC || system == EFBIG || system == EDQUOT) {
          error = {StoreError::Kind::full, "the disk is full or cannot be written" + because};
        } else {
          error = {StoreError::Kind::failed, "cannot be read or written" + because};
        }
        break;
      case SQLITE_READONLY:
      case SQLITE_CANTOPEN:
      case SQLITE_PERM:
      case SQLITE_AUTH:
        error = {StoreError::Kind::unwritable, "cannot be written" + because};
        break;
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
        error = {StoreError::Kind::corrupt,
                 "not a match history database, or damaged; it is left as it is"};
        break;
      default: error = {StoreError::Kind::failed, said}; break;
    }
    error.text = path_ + ": " + error.text;
    // A file that went bad, or was swapped, is opened afresh next time.
    if (error.kind != StoreError::Kind::locked && error.kind != StoreError::Kind::full) close();
    return error;
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace

std::unique_ptr<Database> sqliteDatabase(const std::string& path) {
  return std::make_unique<SqliteDatabase>(path);
}

std::unique_ptr<Store> sqliteStore(const std::string& path, OpenFor purpose) {
  return storeOn(sqliteDatabase(path), purpose);
}

}  // namespace history

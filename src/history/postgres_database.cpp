// The PostgreSQL back end: one connection through libpq, made again after it is lost;
// statements prepared once per connection, parameters and results in binary form, so that
// names travel as the bytes they are.
#include <libpq-fe.h>

#include <cstring>
#include <map>

#include "history/database.h"
#include "platform/url_password.h"

namespace history {
namespace {

// Every wait on the server has an end: the connect, a silent peer (TCP's own timeout and
// keep-alives), a lock another session holds, a statement that runs away.
constexpr const char* kConnectTimeoutSeconds = "5";
// In milliseconds, so ten seconds, while the connect timeout above is in seconds.
constexpr const char* kTcpUserTimeoutMs = "10000";
// Both in milliseconds: one second for a lock, fifteen for a whole statement. They hold for the
// session, so the wait for the lock in begin() is bounded too.
constexpr const char* kServerOptions = "-c lock_timeout=1000 -c statement_timeout=15000";

// The SQLSTATE classes and codes the messages tell apart.
bool sqlState(const char* state, std::string_view prefix) {
  // state is null when the error came from libpq and not from the server. A prefix of two
  // characters tests a whole class, five characters one single code.
  return state && std::string_view(state).starts_with(prefix);
}

// The first line of what libpq said, without its "ERROR:  " and line end.
std::string firstLine(const char* message) {
  std::string_view text = message ? message : "";
  for (std::string_view prefix : {"ERROR:  ", "FATAL:  "}) {
    if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  }
  text = text.substr(0, text.find('\n'));
  return text.empty() ? "no answer" : std::string(text);
}

// A view of one row that owns nothing. The result is freed when run() returns, so a handler has to
// copy what it wants to keep and must not hold on to the row.
class PostgresRow final : public Row {
 public:
  PostgresRow(const PGresult* result, int row) : result_(result), row_(row) {}
  bool isNull(int column) const override { return PQgetisnull(result_, row_, column); }
  std::int64_t integer(int column) const override {
    // A SUM over no rows is NULL and reads as 0 here.
    if (isNull(column)) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row_, column));
    const int size = PQgetlength(result_, row_, column);
    // Network order; a two, four or eight byte integer, signed.
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | bytes[i];
    // Extends the sign of short integers. A four byte -2 arrives as FF FF FF FE, which gives
    // 0x00000000FFFFFFFE; setting the bits above 32 makes it -2 again. Eight bytes need no
    // extension, and shifting by 64 would be undefined.
    if (size > 0 && size < 8 && (bytes[0] & 0x80)) value |= ~std::uint64_t{0} << (8 * size);
    return static_cast<std::int64_t>(value);
  }
  std::string bytes(int column) const override {
    // The length is passed on, so a zero byte inside a value does not end it.
    return std::string(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column));
  }

 private:
  const PGresult* result_;
  int row_;
};

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// connection_ is either null or a connection that was made successfully, and isOpen() rests on
// that. The statements in prepared_ belong to that one connection. An error that means the
// connection is lost closes it at once, and the next open() starts afresh.
class PostgresDatabase final : public Database {
 public:
  // name_ is made from the member url_, since the parameter has been moved from by then; url_
  // therefore has to stay declared before name_. Messages use name_, which leaves the password
  // out.
  explicit PostgresDatabase(std::string url)
      : url_(std::move(url)), name_(platform::withoutUrlPassword(url_)) {}
  ~PostgresDatabase() override { close(); }

  const std::string& name() const override { return name_; }
  bool isOpen() const override { return connection_ != nullptr; }

  // The argument is ignored: the connection is made the same way for reading and for writing.
  std::optional<StoreError> open(bool) override {
    close();
    // Ours first, so that the URL's own settings win over them.
    const char* keys[] = {"connect_timeout",     "tcp_user_timeout", "keepalives_idle",
                          "keepalives_interval", "keepalives_count", "options",
                          "application_name",    "dbname",           nullptr};
    // Paired with keys by position, and both lists end with a null pointer. The 1 passed below
    // lets libpq expand the URL given as dbname into its separate settings.
    const char* values[] = {kConnectTimeoutSeconds, kTcpUserTimeoutMs, "10",         "5",    "3",
                            kServerOptions,         "vexmoor",         url_.c_str(), nullptr};
    connection_ = PQconnectdbParams(keys, values, 1);
    if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
      // The message is copied into the error before close(), which frees the connection that holds
      // it.
      StoreError error{StoreError::Kind::unreachable,
                       name_ + ": cannot connect: " + firstLine(PQerrorMessage(connection_))};
      close();
      return error;
    }
    return std::nullopt;
  }

  void close() override {
    // Prepared statements end with their session. A name kept past this point would refer to a
    // statement the next connection does not know.
    prepared_.clear();
    if (connection_) PQfinish(connection_);
    connection_ = nullptr;
  }

  std::optional<StoreError> run(std::string_view sql, const std::vector<Param>& params,
                                const RowHandler& onRow = {}) override {
    if (!connection_) return StoreError{StoreError::Kind::failed, name_ + ": not connected"};
    const std::string* statement = nullptr;
    if (auto error = prepare(sql, statement)) return error;
    // Owns the strings that some of the pointers in values refer to, so it has to live until the
    // call below returns. It gets its full size at once, because growing it would move the
    // strings.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size());
    std::vector<int> formats(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
      const Param& param = params[i];
      // Integers travel as decimal text, format 0, and the server converts them to the type the
      // statement needs, so no width has to match. The length stays 0, as libpq ignores it for
      // text.
      if (param.type == Param::Type::integer) {
        texts[i] = std::to_string(param.integer);
        values[i] = texts[i].c_str();
      } else {
        // A valid pointer even for no bytes: NULL would be SQL's NULL.
        values[i] = param.bytes.empty() ? "" : param.bytes.data();
        lengths[i] = int(param.bytes.size());
        formats[i] = param.type == Param::Type::bytes ? 1 : 0;
        // libpq reads a text parameter up to its terminating zero and ignores the length. The
        // bytes need not end in one, so a terminated copy is sent.
        if (param.type == Param::Type::text) {
          texts[i] = std::string(param.bytes);
          values[i] = texts[i].c_str();
        }
      }
    }
    const Result result(PQexecPrepared(connection_, statement->c_str(), int(params.size()),
                                       values.data(), lengths.data(), formats.data(), 1));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return failure(result.get());
    if (onRow) {
      for (int row = 0; row < PQntuples(result.get()); ++row) onRow(PostgresRow(result.get(), row));
    }
    return std::nullopt;
  }

  // The lock belongs to the transaction: COMMIT, ROLLBACK or a lost connection releases it, and
  // there is no unlock to forget.
  std::optional<StoreError> begin(bool exclusive) override {
    if (auto error = run("BEGIN", {})) return error;
    // Any one number of our own: every writer that changes the tables takes the same lock.
    if (exclusive) return run("SELECT pg_advisory_xact_lock(72657813)", {});
    return std::nullopt;
  }

  std::string_view tableQuery() const override {
    return "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
           "AND tablename = $1";
  }
  std::string_view keyColumn() const override {
    return "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
  }
  std::string_view bytesType() const override { return "BYTEA"; }

 private:
  // The statement prepared for sql on this connection, prepared now if new.
  std::optional<StoreError> prepare(std::string_view sql, const std::string*& statement) {
    // std::less<> lets the map be searched with a string_view, without building a string for each
    // run.
    const auto found = prepared_.find(sql);
    if (found != prepared_.end()) {
      statement = &found->second;
      return std::nullopt;
    }
    // Entries are removed only all together in close(), so the count gives a new name: vexmoor_1,
    // then vexmoor_2. A failed prepare adds no entry, and its number is used by the next one.
    std::string statementName = "vexmoor_" + std::to_string(prepared_.size() + 1);
    const Result result(
        PQprepare(connection_, statementName.c_str(), std::string(sql).c_str(), 0, nullptr));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) return failure(result.get());
    // The caller keeps this pointer while it runs the statement. A std::map does not move its
    // elements when others are added, so it stays valid until close().
    statement = &prepared_.emplace(std::string(sql), std::move(statementName)).first->second;
    return std::nullopt;
  }

  // Sorts an error into the kinds the store acts on. A null result is allowed: the message then
  // comes from the connection and there is no state.
  StoreError failure(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string said =
        firstLine(result ? PQresultErrorMessage(result) : PQerrorMessage(connection_));
    StoreError error{StoreError::Kind::failed, said};
    // 08 is the class of connection errors, and 57P covers a server shutting down. The P matters:
    // 57014, a statement cancelled by statement_timeout, shares the class 57 but leaves the
    // connection usable.
    if (!connection_ || PQstatus(connection_) != CONNECTION_OK || sqlState(state, "08") ||
        sqlState(state, "57P")) {
      error = {StoreError::Kind::unreachable, "lost the connection: " + said};
    } else if (sqlState(state, "55P03") || sqlState(state, "40P01")) {
      error = {StoreError::Kind::locked, "a table is locked by another session"};
    } else if (sqlState(state, "53") || said.starts_with("could not extend file")) {
      error = {StoreError::Kind::full, "the server has no room left: " + said};
    } else if (sqlState(state, "42501") || sqlState(state, "25006")) {
      error = {StoreError::Kind::unwritable, "may not be written: " + said};
    }
    error.text = name_ + ": " + error.text;
    // After this isOpen() is false, so the store sends no ROLLBACK and its next prepare() connects
    // again. The message was copied above, before the connection that may hold it is freed.
    if (error.kind == StoreError::Kind::unreachable) close();
    return error;
  }

  std::string url_;
  std::string name_;
  PGconn* connection_ = nullptr;
  std::map<std::string, std::string, std::less<>> prepared_;
};

}  // namespace

std::unique_ptr<Database> postgresDatabase(const std::string& url) {
  return std::make_unique<PostgresDatabase>(url);
}

std::unique_ptr<Store> postgresStore(const std::string& url, OpenFor purpose) {
  return storeOn(postgresDatabase(url), purpose);
}

}  // namespace history

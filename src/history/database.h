// What the history needs of a database, so that its tables, writes and questions are written
// once for both back ends: statements with $1-style parameters, rows of whole numbers and
// bytes, and the few words of table definitions that differ.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/store.h"

namespace history {

struct Param {
  enum class Type { integer, bytes, text };
  Type type = Type::integer;
  std::int64_t integer = 0;
  std::string_view bytes;  // bytes or text, borrowed for the call

  static Param of(std::int64_t value) { return {Type::integer, value, {}}; }
  static Param ofBytes(std::string_view value) { return {Type::bytes, 0, value}; }
  static Param ofText(std::string_view value) { return {Type::text, 0, value}; }
};

class Row {
 public:
  virtual ~Row() = default;
  virtual bool isNull(int column) const = 0;
  virtual std::int64_t integer(int column) const = 0;  // 0 for NULL
  virtual std::string bytes(int column) const = 0;
};
using RowHandler = std::function<void(const Row&)>;

class Database {
 public:
  virtual ~Database() = default;
  virtual const std::string& name() const = 0;
  virtual bool isOpen() const = 0;
  // create: an SQLite file that is missing is made; otherwise its absence is an "empty" error.
  virtual std::optional<StoreError> open(bool create) = 0;
  virtual void close() = 0;
  // One statement, prepared once per connection and run with its parameters; each row goes
  // to onRow. A failure that loses the connection closes it, so the next open starts afresh.
  virtual std::optional<StoreError> run(std::string_view sql, const std::vector<Param>& params,
                                        const RowHandler& onRow = {}) = 0;
  // A transaction; exclusive: no other writer of the history may begin one until it ends
  // (changes to the tables themselves take one).
  virtual std::optional<StoreError> begin(bool exclusive) = 0;
  // A query with the table's name as $1 that gives a row when the table exists.
  virtual std::string_view tableQuery() const = 0;
  // Words of the table definitions: the generated key column and the type of bytes.
  virtual std::string_view keyColumn() const = 0;
  virtual std::string_view bytesType() const = 0;
};

std::unique_ptr<Database> sqliteDatabase(const std::string& path);
std::unique_ptr<Database> postgresDatabase(const std::string& url);
// The store of the history's tables on a database.
std::unique_ptr<Store> storeOn(std::unique_ptr<Database> database, OpenFor purpose);

}  // namespace history

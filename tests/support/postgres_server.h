// A real PostgreSQL for integration tests: a cluster of the test's own, made with initdb in a
// scratch directory and served on a free loopback port (TCP only), stopped by its process id.
// The server refuses to run as root: started by root, it runs as the "postgres" account that
// Debian's package makes, and its directory is made readable to that account.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/testing/scratch_directory.h"

class PostgresServer {
 public:
  PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;
  ~PostgresServer();  // stops the server

  // Makes the cluster at the first start, then starts the server and waits until it answers.
  // On any failure (no PostgreSQL installed, a bad start, a deadline passed) it records a
  // GoogleTest failure with the reason and the server's log, and returns false: use
  // ASSERT_TRUE(server.start()).
  [[nodiscard]] bool start();
  // SIGINT (the fast shut-down), then SIGKILL if it has not ended within the deadline.
  void stop();
  bool running() const { return pid_ > 0; }

  // Files the server writes may grow to this many bytes at most from the next start on
  // (nothing: no limit); a write past it fails as on a full disk. Set before the first start,
  // the cluster is made with log files small enough for a limit of 1.5 MiB.
  void limitFileSize(std::optional<std::uint64_t> bytes) { fileSizeLimit_ = bytes; }

  std::uint16_t port() const { return port_; }
  // A new empty database, and the URL that reaches it.
  std::string newDatabase();
  std::string url(const std::string& database) const;
  // Runs sql on the database as the superuser; the server's error, or empty.
  std::string execute(const std::string& database, const std::string& sql);
  std::string log() const;

 private:
  bool makeCluster(std::string& whyNot);
  bool launch(std::string& whyNot);

  platform::ScratchDirectory scratch_;
  std::string dataDir_;
  bool clusterMade_ = false;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  int databases_ = 0;
  std::optional<std::uint64_t> fileSizeLimit_;
};

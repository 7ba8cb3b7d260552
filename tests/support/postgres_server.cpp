#include "postgres_server.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

constexpr const char* kBinaries = "/usr/lib/postgresql/15/bin";
constexpr auto kStartDeadline = std::chrono::seconds(20);
constexpr std::chrono::milliseconds kStopDeadline = std::chrono::seconds(10);
constexpr auto kPingInterval = std::chrono::milliseconds(20);
constexpr int kFreshPortAttempts = 3;

// The account the server runs as: ours, or "postgres" when we are root.
struct Account {
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  bool switchTo = false;
};

std::optional<Account> serverAccount(std::string& whyNot) {
  Account account;
  if (account.uid != 0) return account;
  const passwd* entry = ::getpwnam("postgres");
  if (!entry) {
    whyNot = "running as root, and there is no \"postgres\" account to run the server as";
    return std::nullopt;
  }
  account = {entry->pw_uid, entry->pw_gid, true};
  return account;
}

// Runs argv as the account, with output to logPath; returns the child's process id.
pid_t spawn(const std::vector<std::string>& argv, const Account& account,
            const std::string& logPath, std::optional<std::uint64_t> fileSizeLimit) {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (log >= 0) {
    ::dup2(log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
  }
  if (fileSizeLimit) {
    const rlimit limit{*fileSizeLimit, *fileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (account.switchTo &&
      (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 || ::setuid(account.uid) != 0)) {
    ::_exit(126);
  }
  // A test that crashes leaves no server behind: it gets the fast shut-down when the test's
  // process ends (set after the change of account, which would clear it).
  ::prctl(PR_SET_PDEATHSIG, SIGINT);
  if (::getppid() != parent) ::_exit(125);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// Waits for the child to end, up to the deadline, on the child's own end (a pidfd), not by
// looking again and again; its exit status once it has ended.
std::optional<int> waitFor(pid_t pid, std::chrono::milliseconds deadline) {
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) == pid) return status;
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return std::nullopt;
  pollfd ended{pidfd, POLLIN, 0};
  const int ready = ::poll(&ended, 1, static_cast<int>(deadline.count()));
  ::close(pidfd);
  if (ready == 1 && ::waitpid(pid, &status, WNOHANG) == pid) return status;
  return std::nullopt;
}

std::uint16_t freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  std::uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

std::string readAll(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
    std::fclose(file);
  }
  return text;
}

}  // namespace

PostgresServer::PostgresServer() : scratch_(testing::TempDir()), dataDir_(scratch_.path("data")) {}

PostgresServer::~PostgresServer() {
  stop();
}

std::string PostgresServer::log() const {
  return readAll(scratch_.path("server.log"));
}

bool PostgresServer::makeCluster(std::string& whyNot) {
  const std::optional<Account> account = serverAccount(whyNot);
  if (!account) return false;
  // The server's account must reach its folder inside ours.
  ::chmod(scratch_.path().c_str(), 0755);
  if (::mkdir(dataDir_.c_str(), 0700) != 0 ||
      ::chown(dataDir_.c_str(), account->uid, account->gid) != 0) {
    whyNot = "cannot make the data folder " + dataDir_;
    return false;
  }
  const std::string initdb = std::string(kBinaries) + "/initdb";
  if (::access(initdb.c_str(), X_OK) != 0) {
    whyNot = initdb + " is missing: PostgreSQL 15 is not installed (scripts/deps installs it)";
    return false;
  }
  std::vector<std::string> argv = {initdb,    "-D",         dataDir_,    "-U",
                                   "vexmoor", "-A",         "trust",     "-E",
                                   "UTF8",    "--locale=C", "--no-sync", "--no-instructions"};
  // Under a file size limit the log's files must stay below it: 1 MiB each.
  if (fileSizeLimit_) argv.push_back("--wal-segsize=1");
  const pid_t pid = spawn(argv, *account, scratch_.path("server.log"), std::nullopt);
  const std::optional<int> status = waitFor(pid, std::chrono::seconds(60));
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    if (!status) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    whyNot = "initdb failed";
    return false;
  }
  return true;
}

bool PostgresServer::launch(std::string& whyNot) {
  std::string ignored;
  const std::optional<Account> account = serverAccount(ignored);
  // A restart keeps the port, so that the URLs the tests hold reach it again.
  if (port_ == 0) port_ = freeLoopbackPort();
  pid_ = spawn({std::string(kBinaries) + "/postgres", "-D", dataDir_, "-p", std::to_string(port_),
                "-c", "listen_addresses=127.0.0.1", "-c", "unix_socket_directories=", "-c",
                "fsync=off", "-c", "synchronous_commit=off", "-c", "full_page_writes=off", "-c",
                "max_connections=30", "-c", "shared_buffers=16MB", "-c",
                // Shared memory that is no file, which the file size limit would refuse.
                "dynamic_shared_memory_type=sysv"},
               *account, scratch_.path("server.log"), fileSizeLimit_);
  const std::string ping = "host=127.0.0.1 port=" + std::to_string(port_) +
                           " user=vexmoor dbname=postgres connect_timeout=2";
  const auto end = std::chrono::steady_clock::now() + kStartDeadline;
  while (std::chrono::steady_clock::now() < end) {
    if (PQping(ping.c_str()) == PQPING_OK) return true;
    // Until the next ping, the server may end; that is seen at once.
    if (waitFor(pid_, kPingInterval)) {
      pid_ = -1;
      whyNot = "the server ended at its start";
      return false;
    }
  }
  whyNot = "the server did not answer within the deadline";
  stop();
  return false;
}

bool PostgresServer::start() {
  std::string whyNot;
  if (!clusterMade_) {
    clusterMade_ = makeCluster(whyNot);
    if (!clusterMade_) {
      ADD_FAILURE() << "cannot start PostgreSQL: " << whyNot << "\n" << log();
      return false;
    }
  }
  // A port free a moment ago may be taken by the time the server binds it.
  const bool freshPort = port_ == 0;
  for (int attempt = 0; attempt < kFreshPortAttempts; ++attempt) {
    if (launch(whyNot)) return true;
    if (freshPort) port_ = 0;
  }
  ADD_FAILURE() << "cannot start PostgreSQL: " << whyNot << "\n" << log();
  return false;
}

void PostgresServer::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGINT);
  if (!waitFor(pid_, kStopDeadline)) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

std::string PostgresServer::url(const std::string& database) const {
  return "postgresql://vexmoor@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PostgresServer::execute(const std::string& database, const std::string& sql) {
  PGconn* connection = PQconnectdb(url(database).c_str());
  std::string error;
  if (PQstatus(connection) != CONNECTION_OK) {
    error = PQerrorMessage(connection);
  } else {
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      error = PQresultErrorMessage(result);
    }
    PQclear(result);
  }
  PQfinish(connection);
  return error;
}

std::string PostgresServer::newDatabase() {
  const std::string name = "history" + std::to_string(++databases_);
  const std::string error = execute("postgres", "CREATE DATABASE " + name);
  if (!error.empty()) ADD_FAILURE() << "cannot make database " << name << ": " << error;
  return name;
}

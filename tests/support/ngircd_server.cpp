/*
 * Runs one ngircd as a child process of the test. tryStart() makes a certificate if TLS needs one,
 * then picks ports, writes the configuration, launches and waits, in that order since the
 * configuration names the ports and the certificate. Steps that can fail pass the reason up
 * through whyNot, and start() alone turns it into a GoogleTest failure. output_ grows across runs
 * while runOutputStart_ marks the latest launch, so a search from there does not find an earlier
 * run's log lines.
 */
#include "ngircd_server.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <filesystem>

#include "event_loop.h"

namespace {

// The start deadline applies to each wait separately: with TLS one attempt may spend 10 s on the
// process start, 10 s on the log lines and 10 s on each of two probes, 40 s in all.
constexpr int kStartDeadlineMs = 10000;
constexpr int kStopDeadlineMs = 5000;
constexpr int kToolDeadlineMs = 30000;
// A fresh port can be taken by someone else between our choice and ngircd's bind; a start on
// fresh ports is tried this many times before it counts as failed.
constexpr int kFreshPortAttempts = 3;

// PATH first; a normal user's PATH often lacks the sbin directories where ngircd lives.
QString findProgram(const QString& name) {
  QString path = QStandardPaths::findExecutable(name);
  if (path.isEmpty()) {
    path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/local/sbin", "/sbin"});
  }
  return path;
}

// Loopback ports that were free a moment ago, all different: each is held until all are found.
std::vector<std::uint16_t> freePorts(int count) {
  std::vector<std::unique_ptr<QTcpServer>> holders;
  std::vector<std::uint16_t> ports;
  for (int i = 0; i < count; ++i) {
    auto holder = std::make_unique<QTcpServer>();
    // Port 0 lets the system choose. An empty list means failure; on success the holders close as
    // the function returns, which frees the ports for ngircd.
    if (!holder->listen(QHostAddress::LocalHost, 0)) return {};
    ports.push_back(holder->serverPort());
    holders.push_back(std::move(holder));
  }
  return ports;
}

// Runs a helper program in dir to its end; on failure says why, with its output.
bool runTool(const QString& program, const QStringList& arguments, const std::string& dir,
             std::string& whyNot) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.setWorkingDirectory(QString::fromStdString(dir));
  tool.start(program, arguments);
  const std::string command = (program + " " + arguments.join(' ')).toStdString();
  if (!tool.waitForStarted(kToolDeadlineMs)) {
    whyNot = "cannot run " + command + ": " + tool.errorString().toStdString();
    return false;
  }
  if (!tool.waitForFinished(kToolDeadlineMs)) {
    tool.kill();
    tool.waitForFinished(kStopDeadlineMs);
    whyNot = command + " did not finish within " + std::to_string(kToolDeadlineMs) + " ms";
    return false;
  }
  if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
    whyNot = command + " failed (exit code " + std::to_string(tool.exitCode()) + "):\n" +
             tool.readAll().toStdString();
    return false;
  }
  return true;
}

}  // namespace

NgircdServer::NgircdServer(NgircdOptions options)
    : options_(std::move(options)), scratch_(testing::TempDir()) {}

// The order matters: output_ is declared after process_ and so destroyed first, and a process
// still alive then could deliver output to a string that is gone.
NgircdServer::~NgircdServer() {
  stop();
}

bool NgircdServer::running() const {
  return process_ && process_->state() == QProcess::Running;
}

const std::string& NgircdServer::output() {
  readOutput();
  return output_;
}

bool NgircdServer::start() {
  if (running()) return true;
  std::string whyNot;
  if (tryStart(whyNot)) return true;
  ADD_FAILURE() << "ngircd did not start: " << whyNot << "\n--- ngircd output ---\n" << output();
  return false;
}

bool NgircdServer::tryStart(std::string& whyNot) {
  if (!QCoreApplication::instance()) {
    whyNot = "the test has no QCoreApplication";
    return false;
  }
  // A certificate left by an earlier start is kept, so clients see the same one after a restart.
  if (options_.tls && !std::filesystem::exists(certificatePath()) && !makeCertificate(whyNot)) {
    return false;
  }
  // Port 0 means none is chosen yet. Once a start has succeeded the ports stay set, so later
  // starts reuse them and get a single attempt.
  const bool freshPorts = port_ == 0;
  for (int attempt = 1;; ++attempt) {
    if (freshPorts) {
      const std::vector<std::uint16_t> ports = freePorts(options_.tls ? 2 : 1);
      if (ports.empty()) {
        whyNot = "no free loopback port";
        return false;
      }
      port_ = ports[0];
      tlsPort_ = options_.tls ? ports[1] : 0;
    }
    writeConfiguration();
    if (launch(whyNot) && waitUntilAccepting(whyNot)) return true;
    // stop() also collects the remaining output, so it has to come before the search for the bind
    // error.
    stop();
    const bool portTaken = output_.find("Can't bind", runOutputStart_) != std::string::npos;
    // Only a lost race for a fresh port is worth another try: attempts 1 and 2 may loop, attempt 3
    // ends it.
    if (!freshPorts || !portTaken || attempt == kFreshPortAttempts) break;
  }
  // Forget fresh ports that did not work, so that the next start() chooses again; ports from an
  // earlier success are kept.
  if (freshPorts) port_ = tlsPort_ = 0;
  return false;
}

bool NgircdServer::restart() {
  stop();
  return start();
}

void NgircdServer::stop() {
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    // Taken while the process exists: QProcess reports 0 once it has ended, and kill() with 0
    // would signal the test's own process group.
    const pid_t pid = static_cast<pid_t>(process_->processId());
    ::kill(pid, SIGTERM);
    if (!process_->waitForFinished(kStopDeadlineMs)) {
      ::kill(pid, SIGKILL);
      process_->waitForFinished(kStopDeadlineMs);
    }
  }
  // Read before the marker is added and before reset() discards the buffer, so the server's last
  // lines are kept and in order.
  readOutput();
  output_ +=
      process_->exitStatus() == QProcess::CrashExit
          ? "--- ngircd ended by a signal ---\n"
          : "--- ngircd ended (exit code " + std::to_string(process_->exitCode()) + ") ---\n";
  process_.reset();
}

bool NgircdServer::launch(std::string& whyNot) {
  const QString program = findProgram("ngircd");
  if (program.isEmpty()) {
    whyNot =
        "ngircd is not installed (looked in PATH, /usr/sbin, /usr/local/sbin, /sbin); "
        "scripts/deps installs it";
    return false;
  }
  const QStringList arguments{"--nodaemon", "--config", QString::fromStdString(configPath())};
  runOutputStart_ = output_.size();
  output_ += "--- " + (program + " " + arguments.join(' ')).toStdString() + " ---\n";
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->setWorkingDirectory(QString::fromStdString(scratch_.path()));
  // Merged channels put stderr here too. The lambda holds this, which works because the class
  // cannot be copied and the connection ends with process_.
  QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, [this] { readOutput(); });
  process_->start(program, arguments);
  if (!process_->waitForStarted(kStartDeadlineMs)) {
    whyNot = "cannot run " + program.toStdString() + ": " + process_->errorString().toStdString();
    return false;
  }
  return true;
}

// The tools write to relative names, which land in the scratch directory because runTool() works
// there; writeConfiguration() names the same files. The key is left unencrypted (-nodes), since
// the configuration gives ngircd no passphrase.
bool NgircdServer::makeCertificate(std::string& whyNot) {
  const QString openssl = findProgram("openssl");
  if (openssl.isEmpty()) {
    whyNot = "openssl is not installed (needed for the TLS port); scripts/deps installs it";
    return false;
  }
  // An EC key is made at once; the names let a client check the host if it wants to.
  if (!runTool(openssl,
               {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj",
                "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"},
               scratch_.path(), whyNot)) {
    return false;
  }
  // Known Diffie-Hellman parameters, so that ngircd does not generate its own at start.
  return runTool(
      openssl,
      {"genpkey", "-genparam", "-algorithm", "DH", "-pkeyopt", "group:ffdhe2048", "-out", "dh.pem"},
      scratch_.path(), whyNot);
}

void NgircdServer::writeConfiguration() {
  // An empty directory of our own: otherwise ngircd also reads /etc/ngircd/ngircd.conf.d.
  std::filesystem::create_directories(scratch_.path("conf.d"));
  if (!options_.motd.empty()) scratch_.writeFile("motd.txt", options_.motd + "\n");

  std::string conf = "# Written by NgircdServer; every file named here is in this directory.\n";
  conf += "[Global]\n";
  conf += "Name = " + options_.serverName + "\n";
  conf += "AdminInfo1 = Vexmoor tests\nAdminInfo2 = loopback\nAdminEMail = tests@vexmoor.invalid\n";
  conf += "Listen = 127.0.0.1\n";
  conf += "Ports = " + std::to_string(port_) + "\n";
  // Without a MOTD the line is still written, with an empty value: leaving it out would let ngircd
  // fall back to its built-in default path.
  conf += "MotdFile = " + (options_.motd.empty() ? "" : scratch_.path("motd.txt")) + "\n";
  conf += "MotdPhrase =\n";
  conf += "Password = " + options_.password + "\n";
  conf += "PidFile =\n";
  conf += "[Limits]\n";
  // Zero lifts the limit per address, which clients of a loopback server would otherwise share.
  conf += "MaxConnectionsIP = 0\n";
  conf += "MaxNickLength = " + std::to_string(options_.maxNickLength) + "\n";
  conf += "MaxPenaltyTime = 0\n";
  conf += "PingTimeout = " + std::to_string(options_.pingTimeoutSeconds) + "\n";
  conf += "[Options]\n";
  conf += "PAM = no\nIdent = no\nDNS = no\n";
  conf += "IncludeDir = " + scratch_.path("conf.d") + "\n";
  conf += std::string("RequireAuthPing = ") + (options_.requireAuthPing ? "yes" : "no") + "\n";
  if (options_.tls) {
    conf += "[SSL]\n";
    conf += "Ports = " + std::to_string(tlsPort_) + "\n";
    conf += "CertFile = " + scratch_.path("cert.pem") + "\n";
    conf += "KeyFile = " + scratch_.path("key.pem") + "\n";
    conf += "DHFile = " + scratch_.path("dh.pem") + "\n";
  }
  scratch_.writeFile("ngircd.conf", conf);
}

bool NgircdServer::waitUntilAccepting(std::string& whyNot) {
  std::vector<std::uint16_t> ports{port_};
  if (tlsPort_ != 0) ports.push_back(tlsPort_);
  // A port counts once ngircd itself says it listens there: a connection alone could reach
  // someone else's socket on a port that was taken meanwhile.
  const auto listening = [&](std::uint16_t port) {
    // The space after the number keeps port 1234 from matching a line about port 12345.
    const std::string said = "Now listening on [127.0.0.1]:" + std::to_string(port) + " ";
    return output().find(said, runOutputStart_) != std::string::npos;
  };
  const auto bindFailed = [&] {
    return output().find("Can't bind", runOutputStart_) != std::string::npos;
  };
  const auto allListening = [&] { return std::all_of(ports.begin(), ports.end(), listening); };
  // An ended process or a bind error stops the wait early instead of using up the deadline.
  runUntil([&] { return !running() || bindFailed() || allListening(); }, kStartDeadlineMs);
  if (bindFailed()) {
    whyNot = "ngircd could not bind port " + std::to_string(port_) +
             (tlsPort_ != 0 ? " or " + std::to_string(tlsPort_) : "");
    return false;
  }
  if (!allListening()) {
    whyNot = running() ? "ngircd did not listen within " + std::to_string(kStartDeadlineMs) + " ms"
                       : "ngircd ended before it listened";
    return false;
  }
  for (const std::uint16_t port : ports) {
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    // After connectToHost() the probe is looking up or connecting, so the unconnected state here
    // means that the attempt failed.
    runUntil(
        [&] {
          return probe.state() == QAbstractSocket::ConnectedState ||
                 probe.state() == QAbstractSocket::UnconnectedState;
        },
        kStartDeadlineMs);
    if (probe.state() != QAbstractSocket::ConnectedState) {
      whyNot =
          "port " + std::to_string(port) + " does not accept: " + probe.errorString().toStdString();
      return false;
    }
    probe.abort();
  }
  return true;
}

void NgircdServer::readOutput() {
  // Reading empties the buffer, so the signal handler and output() can both call this without
  // adding text twice.
  if (process_) output_ += process_->readAllStandardOutput().toStdString();
}

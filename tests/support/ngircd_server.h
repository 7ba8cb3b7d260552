// A real ngircd for integration tests: one private instance on free loopback ports, configured
// from a file generated into its own scratch directory, stopped by its process id.
//
// Every file the server is given lives in that directory (configuration, MOTD, certificate, key);
// it writes no file at all, not even a pid file, and its log goes to the captured output. The
// tests need a QCoreApplication. Started as root, ngircd switches itself to the "nobody" account
// after it has read those files and before it listens (so a REHASH could not re-read them); as a
// normal user it stays that user.
#pragma once

#include <QProcess>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/testing/scratch_directory.h"

struct NgircdOptions {
  // The server's name, the prefix of its own messages (ngircd wants a dot in it).
  std::string serverName = "irc.vexmoor.test";
  // Also listen for TLS on a second port, with a self-signed certificate made at start.
  bool tls = false;
  // The message of the day, lines separated by '\n'; empty: none (the server answers 422).
  std::string motd;
  // The password every client must give with PASS; empty: none asked.
  std::string password;
  // Longer nicknames are refused with 432 (ngircd's default is 9).
  int maxNickLength = 9;
  // Seconds of silence before the server sends PING (ngircd accepts 5 and more; 120 by default).
  int pingTimeoutSeconds = 120;
  // Send a PING right after connecting and register the client only once it has answered.
  bool requireAuthPing = false;
};

class NgircdServer {
 public:
  explicit NgircdServer(NgircdOptions options = {});
  NgircdServer(const NgircdServer&) = delete;
  NgircdServer& operator=(const NgircdServer&) = delete;
  ~NgircdServer();  // stops the server

  // Starts the server and waits until its ports accept connections. On any failure (no ngircd
  // or openssl installed, a bad start, a deadline passed) it records a GoogleTest failure with
  // the reason and the server's output, and returns false: use ASSERT_TRUE(server.start()).
  [[nodiscard]] bool start();
  // SIGTERM, then SIGKILL if it has not ended within the deadline; waits for it to end.
  void stop();
  // Stops and starts again on the same ports, with the same configuration.
  [[nodiscard]] bool restart();
  bool running() const;

  std::uint16_t port() const { return port_; }
  std::uint16_t tlsPort() const { return tlsPort_; }  // 0 without TLS
  const NgircdOptions& options() const { return options_; }
  // The server's certificate (PEM) when it has a TLS port.
  std::string certificatePath() const { return scratch_.path("cert.pem"); }
  std::string configPath() const { return scratch_.path("ngircd.conf"); }
  // Everything ngircd printed, across restarts.
  const std::string& output();

 private:
  bool tryStart(std::string& whyNot);
  bool launch(std::string& whyNot);
  bool makeCertificate(std::string& whyNot);
  void writeConfiguration();
  bool waitUntilAccepting(std::string& whyNot);
  void readOutput();

  NgircdOptions options_;
  platform::ScratchDirectory scratch_;
  std::unique_ptr<QProcess> process_;
  std::string output_;
  std::size_t runOutputStart_ = 0;  // where the current run's output begins
  std::uint16_t port_ = 0;
  std::uint16_t tlsPort_ = 0;
};

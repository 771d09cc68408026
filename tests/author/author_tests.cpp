// The public author id against an independent derivation, and the private id through a real
// Secret Service (gnome-keyring on a D-Bus session bus of this test's own).
#include <fcntl.h>
#include <signal.h>
#include <sodium.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include <gtest/gtest.h>

#include "build_settings.h"
#include "commands/author/author_id.h"
#include "commands/author/author_secret_store.h"

namespace nimbrel {
namespace {
namespace fs = std::filesystem;

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

TEST(AuthorPublicId, MatchesAnIndependentDerivation) {
  for (const std::string secret : {"00000000000000000000000000000000", "0123456789abcdef0123456789abcdef",
                                   "ffffffffffffffffffffffffffffffff"}) {
    // Seed: BLAKE3 derive_key by b3sum; public key: Ed25519 by Node's OpenSSL.
    const std::string file = ::testing::TempDir() + "author-secret-" + std::to_string(::getpid());
    {
      std::ofstream out(file, std::ios::binary);
      for (size_t i = 0; i < 32; i += 2) out.put(static_cast<char>(std::stoi(secret.substr(i, 2), nullptr, 16)));
    }
    const auto seed = run("b3sum --no-names --derive-key '" + std::string(settings::author_key_context) + "' " + file).substr(0, 64);
    std::remove(file.c_str());
    const auto expected = run(
        "node -e \"const c=require('crypto');const k=c.createPrivateKey({key:Buffer.concat([Buffer.from("
        "'302e020100300506032b657004220420','hex'),Buffer.from('" + seed + "','hex')]),format:'der',type:'pkcs8'});"
        "process.stdout.write(c.createPublicKey(k).export({format:'der',type:'spki'}).subarray(12).toString('hex'))\"");
    const auto reply = author_public_id(secret);
    ASSERT_TRUE(reply.ok) << reply.value;
    EXPECT_EQ(reply.value, "\"" + expected + "\"") << secret;
    EXPECT_EQ(author_public_id(secret).value, reply.value);
  }
}

TEST(AuthorPublicId, RejectsAnythingButThirtyTwoLowercaseHexCharacters) {
  const std::string good = "0123456789abcdef0123456789abcdef";
  for (const std::string bad : {good.substr(1), good + "0", "A" + good.substr(1), " " + good.substr(1),
                                good.substr(0, 31) + "g", std::string()}) {
    const auto reply = author_public_id(bad);
    EXPECT_FALSE(reply.ok) << bad;
    EXPECT_EQ(reply.value, "author secret must be 32 lowercase hex characters") << bad;
  }
}

// A child that the kernel ends (SIGTERM) when this process ends, however it ends, so that a test
// that crashes or times out leaves nothing running. Its standard input gets `input`; with
// `first_line`, its first line of output is read into it.
pid_t spawn_tied(std::vector<std::string> argv, const std::string& input, std::string* first_line = nullptr) {
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return -1;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(in[0], 0);
    ::dup2(first_line ? out[1] : null, 1);
    ::dup2(null, 2);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (pid > 0 && !input.empty()) (void)!::write(in[1], input.data(), input.size());
  ::close(in[1]);
  char c;
  while (first_line && pid > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') *first_line += c;
  ::close(out[0]);
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

std::string bus_call(const std::string& dest, const std::string& path, const std::string& call) {
  return run("dbus-send --session --print-reply --dest=" + dest + " " + path + " " + call);
}

// A session bus of this process's own with an unlocked gnome-keyring on it, so that the test
// never touches (or locks) a keyring that anything else uses.
class AuthorSecretInKeyring : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "nimbrel-keyring-XXXXXX").string();
    home_ = ::mkdtemp(pattern.data());
    fs::create_directories(home_ / "data");
    fs::create_directories(home_ / "run");
    fs::permissions(home_ / "run", fs::perms::owner_all);
    std::string address;
    spawn_tied({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, "", &address);
    ASSERT_FALSE(address.empty()) << "no session bus";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home_ / "run").c_str(), 1);
    keyring_ = spawn_tied({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, "nimbrel-test");
    // Until the daemon owns its name, a call to the service would make the bus start a second
    // daemon from its service file: one with no unlocked keyring, that nothing here would stop.
    for (int i = 0; i < 200; ++i) {
      const auto owned = bus_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets");
      if (owned.find("boolean true") != std::string::npos &&
          bus_call("org.freedesktop.secrets", "/org/freedesktop/secrets/collection/login",
                   "org.freedesktop.DBus.Properties.Get string:org.freedesktop.Secret.Collection string:Locked")
                  .find("boolean false") != std::string::npos)
        return;
      ::usleep(50'000);
    }
    FAIL() << "the keyring did not come up unlocked";
  }
  static void TearDownTestSuite() {
    // The bus goes with this process: ending it now would make the process's own shared bus
    // connection end the process before the test's result is out.
    stop(keyring_);
    std::error_code ec;
    fs::remove_all(home_, ec);
  }

 private:
  static inline fs::path home_;
  static inline pid_t keyring_ = -1;
};

// Re-run of this binary that only reads the secret and prints the reply: for a bus without any
// Secret Service on it.
const int kReadOnlyMode = [] {
  if (!std::getenv("NIMBREL_READ_SECRET_ONLY")) return 0;
  const auto reply = read_author_secret();
  std::cout << (reply.ok ? "ok " : "rejected ") << reply.value << std::endl;
  std::_Exit(0);
}();

TEST_F(AuthorSecretInKeyring, AbsentStoredReplacedAndLocked) {
  EXPECT_EQ(read_author_secret().value, "null") << "absent: nothing stored yet";

  std::string first = "0123456789abcdef0123456789abcdef";
  ASSERT_EQ(store_author_secret(first).value, "null");
  EXPECT_EQ(first, std::string(32, '\0')) << "the stored text is wiped";
  EXPECT_EQ(read_author_secret().value, "\"0123456789abcdef0123456789abcdef\"");
  std::string second = "ffffffffffffffff0000000000000000";
  ASSERT_TRUE(store_author_secret(second).ok);
  EXPECT_EQ(read_author_secret().value, "\"ffffffffffffffff0000000000000000\"") << "replaced, not added";

  std::string bad = "not an id";
  EXPECT_EQ(store_author_secret(bad).value, "author secret must be 32 lowercase hex characters");

  // Unavailable: the collection locked.
  const auto locked = run("dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "
                          "org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login");
  ASSERT_NE(locked.find("method return"), std::string::npos) << locked;
  testing::internal::CaptureStderr();
  const auto read = read_author_secret();
  std::string third = "00000000000000001111111111111111";
  const auto stored = store_author_secret(third);
  const auto log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.value, "Could not read your Author ID from the keyring.");
  EXPECT_FALSE(stored.ok);
  EXPECT_EQ(stored.value, "Could not store your Author ID in the keyring.");
  EXPECT_NE(log.find("(the keyring is locked)"), std::string::npos) << log;
  EXPECT_EQ(log.find("ffffffff"), std::string::npos) << "the secret never reaches the log";
}

TEST(AuthorSecret, ABusWithoutSecretServiceIsUnavailableNotAbsent) {
  std::string address;
  const pid_t bus = spawn_tied({"dbus-daemon", "--config-file=" NIMBREL_TEST_DATA_DIR "/bare-session.conf", "--nofork",
                                "--print-address=1"}, "", &address);
  const auto out = run("DBUS_SESSION_BUS_ADDRESS='" + address + "' NIMBREL_READ_SECRET_ONLY=1 /proc/" +
                       std::to_string(::getpid()) + "/exe");
  stop(bus);
  EXPECT_NE(out.find("rejected Could not read your Author ID from the keyring."), std::string::npos) << out;
}

}  // namespace
}  // namespace nimbrel

// The public author id against an independent derivation, and the private id through a real
// Secret Service (gnome-keyring on a D-Bus session bus of this test's own).
#include <signal.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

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

// A session bus of this process's own with an unlocked gnome-keyring on it, so that the test
// never touches (or locks) a keyring that anything else uses.
class KeyringEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "nimbrel-keyring-XXXXXX").string();
    home_ = ::mkdtemp(pattern.data());
    fs::create_directories(home_ / "data");
    fs::create_directories(home_ / "run");
    fs::permissions(home_ / "run", fs::perms::owner_all);
    const auto bus = run("dbus-daemon --session --fork --print-address=1 --print-pid=1");
    const auto newline = bus.find('\n');
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.substr(0, newline).c_str(), 1);
    bus_pid_ = std::stoi(bus.substr(newline + 1));
    ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home_ / "run").c_str(), 1);
    run("printf nimbrel-test | gnome-keyring-daemon --unlock --components=secrets");
  }
  void TearDown() override {
    // The keyring daemon leaves when its bus goes.
    if (bus_pid_ > 0) ::kill(bus_pid_, SIGTERM);
    std::error_code ec;
    fs::remove_all(home_, ec);
  }

 private:
  fs::path home_;
  pid_t bus_pid_ = -1;
};

const auto* const kKeyring = [] {
  // The re-run below inherits the bus address on purpose; it brings no keyring of its own.
  return std::getenv("NIMBREL_READ_SECRET_ONLY") ? nullptr : ::testing::AddGlobalTestEnvironment(new KeyringEnvironment);
}();

// Re-run of this binary that only reads the secret and prints the reply: for a bus without any
// Secret Service on it.
const int kReadOnlyMode = [] {
  if (!std::getenv("NIMBREL_READ_SECRET_ONLY")) return 0;
  const auto reply = read_author_secret();
  std::cout << (reply.ok ? "ok " : "rejected ") << reply.value << std::endl;
  std::_Exit(0);
}();

TEST(AuthorSecret, AbsentStoredReplacedAndLocked) {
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
  const auto bus = run("dbus-daemon --config-file=" NIMBREL_TEST_DATA_DIR "/bare-session.conf --fork --print-address=1 --print-pid=1");
  const auto newline = bus.find('\n');
  const auto out = run("DBUS_SESSION_BUS_ADDRESS='" + bus.substr(0, newline) +
                       "' NIMBREL_READ_SECRET_ONLY=1 /proc/" + std::to_string(::getpid()) + "/exe");
  ::kill(std::stoi(bus.substr(newline + 1)), SIGTERM);
  EXPECT_NE(out.find("rejected Could not read your Author ID from the keyring."), std::string::npos) << out;
}

}  // namespace
}  // namespace nimbrel

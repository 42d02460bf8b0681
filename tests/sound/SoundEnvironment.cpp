#include "sound/SoundEnvironment.h"

#include <gtest/gtest.h>

#include "common/QtTestApp.h"

namespace soundtest {
namespace {

testsupport::PulseAudioServer* g_server = nullptr;
bool g_running = false;
QString g_error;

class SoundServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The server must be this process's before Qt Multimedia looks for audio devices.
    g_server = new testsupport::PulseAudioServer;
    g_running = g_server->Start(&g_error);
    testsupport::EnsureQtApplication();
  }
  void TearDown() override {
    delete g_server;
    g_server = nullptr;
  }
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new SoundServerEnvironment);

}  // namespace

testsupport::PulseAudioServer& Server() { return *g_server; }
bool ServerRunning() { return g_running; }
const QString& ServerError() { return g_error; }

}  // namespace soundtest

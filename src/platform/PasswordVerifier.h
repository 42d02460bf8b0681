#pragma once

class QWidget;

namespace platform {

// Screen-saver password check and change. The default one has nothing to check against
// and passes; a PAM-backed verifier can replace it.
class PasswordVerifier {
 public:
  virtual ~PasswordVerifier() = default;
  // True when the user may leave the saver.
  virtual bool Verify(QWidget* foreground) = 0;
  // Runs the system's password change for the window given on the command line.
  virtual void Change(unsigned long long window_id) = 0;
};

class NoPasswordVerifier : public PasswordVerifier {
 public:
  bool Verify(QWidget*) override { return true; }
  void Change(unsigned long long) override {}
};

}  // namespace platform

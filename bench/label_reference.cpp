// The programs the clock is measured against (bench/clock_idle): a bare Qt window with one label
// that a 1.7 s timer updates with the UTC time, and, built with RUN_DATE, the same label showing
// what /bin/date prints, run directly (no shell) at each tick.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <cerrno>
#include <string>

extern char** environ;

namespace {

#if defined(RUN_DATE)
QString RunDate() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  const char* argv[] = {"/bin/date", "-u", "+%H:%M", nullptr};
  pid_t pid = 0;
  int rc =
      posix_spawn(&pid, "/bin/date", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; rc == 0 && (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) out.append(buffer, static_cast<size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  close(fds[0]);
  if (rc == 0) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  return QString::fromStdString(out).trimmed();
}
#endif

QString Now() {
#if defined(RUN_DATE)
  return RunDate();
#else
  return QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm"));
#endif
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label;
  label.setAlignment(Qt::AlignCenter);
  label.resize(60, 20);
  label.setText(Now());
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &label, [&label] { label.setText(Now()); });
  timer.start(1700);
  label.show();
  return app.exec();
}

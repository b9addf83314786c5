// The clock at idle, beside the simplest programs that do the same work, on one private Xvfb:
//   bench_label       a bare Qt window with one label that a 1.7 s timer updates;
//   bench_label_date  the same label showing what /bin/date prints, run directly at each tick.
// For each: CPU with children, wakeups per second, children started per minute, RSS, and the
// time from start to the first paint of its window; then the ratios. See the README.
//
//   clock_idle [--seconds N] [--warmup N] [--paints N] [--bin DIR]
//
// Each program runs in a PID namespace of its own (the count of PIDs handed out there is the
// count of children started) and, where the cgroup file system allows, a CPU accounting group
// of its own (nanosecond CPU time of the program and every child, exited ones included). Without
// those (not root), children show as "n/a" and CPU comes from /proc in clock ticks.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  int seconds = 60;
  int warmup = 5;
  int paints = 9;
  std::string bin;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---- the X server

struct Xvfb {
  pid_t pid = 0;
  std::string display;
};

Xvfb StartXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return {};
  Xvfb server;
  server.pid = fork();
  if (server.pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
           "tcp", "-br", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd wait = {fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) server.display = ":" + number;
  return server;
}

// ---- the programs

struct Program {
  std::string name;
  std::string path;
  pid_t init = 0;  // the program's parent, PID 1 of its namespace
  pid_t pid = 0;
  int command = -1, reply = -1;
  std::string cgroup;  // the accounting group's folder, or empty
  bool cgroupV2 = false;
  bool isolated = false;
};

// CPU accounting groups: cgroup v1 cpuacct, else v2.
std::string NewCgroup(const std::string& name, bool& v2) {
  std::string leaf = "talvenor-bench." + std::to_string(getpid()) + "." + name;
  for (auto [root, isV2] : {std::pair<const char*, bool>{"/sys/fs/cgroup/cpuacct", false},
                            {"/sys/fs/cgroup/unified", true},
                            {"/sys/fs/cgroup", true}}) {
    std::string probe = std::string(root) + (isV2 ? "/cgroup.procs" : "/cpuacct.usage");
    if (!fs::exists(probe)) continue;
    std::string dir = std::string(root) + "/" + leaf;
    if (mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST) {
      v2 = isV2;
      return dir;
    }
  }
  return {};
}

// PID 1 of the program's namespace: starts it on "g", answers "q" with the last PID handed out
// in the namespace, and ends it when the pipe closes.
[[noreturn]] void RunInit(const Program& p, int command, int reply,
                          const std::vector<std::string>& env) {
  // Copies of the other programs' pipes would keep them from ever seeing theirs close.
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != command && fd != reply) close(fd);
  }
  char c = 0;
  if (read(command, &c, 1) != 1) _exit(1);
  pid_t child = fork();
  if (child == 0) {
    close(command);
    close(reply);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(p.path.c_str()), nullptr};
    execve(p.path.c_str(), argv, envp.data());
    _exit(127);
  }
  while (read(command, &c, 1) == 1) {
    std::string last = ReadFile("/proc/sys/kernel/ns_last_pid");
    if (last.empty()) last = "-1\n";
    if (write(reply, last.data(), last.size()) < 0) break;
  }
  kill(child, SIGTERM);
  for (int i = 0; i < 200 && waitpid(child, nullptr, WNOHANG) == 0; ++i) usleep(10000);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  _exit(0);
}

std::vector<std::string> ProgramEnvironment(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    for (const char* drop : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}) {
      if (entry.rfind(drop, 0) == 0) entry.clear();
    }
    if (!entry.empty()) env.push_back(entry);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("QT_QPA_PLATFORM=xcb");
  return env;
}

// Sets the program up, stopped before its start; Go starts it.
bool Prepare(Program& p, const std::vector<std::string>& env, bool account) {
  int command[2], reply[2];
  if (pipe2(command, O_CLOEXEC) != 0 || pipe2(reply, O_CLOEXEC) != 0) return false;
  long rc = syscall(SYS_clone, CLONE_NEWPID | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
  p.isolated = rc >= 0;
  if (rc < 0) rc = fork();
  if (rc == 0) RunInit(p, command[0], reply[1], env);
  close(command[0]);
  close(reply[1]);
  p.init = static_cast<pid_t>(rc);
  p.command = command[1];
  p.reply = reply[0];
  if (account) {
    p.cgroup = NewCgroup(p.name, p.cgroupV2);
    if (!p.cgroup.empty() && !WriteFile(p.cgroup + "/cgroup.procs", std::to_string(p.init))) {
      rmdir(p.cgroup.c_str());
      p.cgroup.clear();
    }
  }
  return p.init > 0;
}

void Go(Program& p) {
  if (write(p.command, "g", 1) != 1) return;
  std::string children =
      "/proc/" + std::to_string(p.init) + "/task/" + std::to_string(p.init) + "/children";
  for (int i = 0; i < 1000 && p.pid == 0; ++i) {
    std::istringstream(ReadFile(children)) >> p.pid;
    if (p.pid == 0) usleep(1000);
  }
}

long LastPid(Program& p) {
  if (!p.isolated || write(p.command, "q", 1) != 1) return -1;
  char buffer[32] = {};
  ssize_t n = read(p.reply, buffer, sizeof buffer - 1);
  return n > 0 ? std::atol(buffer) : -1;
}

void Stop(Program& p) {
  if (p.command >= 0) close(p.command);
  if (p.reply >= 0) close(p.reply);
  p.command = p.reply = -1;
  if (p.init > 0) waitpid(p.init, nullptr, 0);
  p.init = p.pid = 0;
  if (!p.cgroup.empty()) rmdir(p.cgroup.c_str());
  p.cgroup.clear();
}

// ---- what is measured

struct Sample {
  double cpuSeconds = 0;
  double ownCpuSeconds = 0;
  long wakeups = 0;
  long lastPid = -1;
  double rssMiB = 0;
};

double CpuSeconds(const Program& p) {
  if (!p.cgroup.empty()) {
    if (!p.cgroupV2) return std::atof(ReadFile(p.cgroup + "/cpuacct.usage").c_str()) / 1e9;
    std::istringstream stat(ReadFile(p.cgroup + "/cpu.stat"));
    std::string key;
    double usec = 0;
    while (stat >> key >> usec) {
      if (key == "usage_usec") return usec / 1e6;
    }
  }
  // utime, stime, cutime, cstime: fields 14 to 17, after the command in parentheses.
  std::string stat = ReadFile("/proc/" + std::to_string(p.pid) + "/stat");
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 17 && rest >> field; ++i) {
    if (i >= 14) ticks += std::atof(field.c_str());
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The program's own threads, without its children: the run time the scheduler keeps, in ns.
double OwnCpuSeconds(const Program& p) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(p.pid) + "/task", ec)) {
    total += std::atof(ReadFile(task.path().string() + "/schedstat").c_str()) / 1e9;
  }
  return total;
}

long Wakeups(const Program& p) {
  long total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(p.pid) + "/task", ec)) {
    std::istringstream status(ReadFile(task.path().string() + "/status"));
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::atol(line.c_str() + 24);
    }
  }
  return total;
}

double RssMiB(const Program& p) {
  std::istringstream status(ReadFile("/proc/" + std::to_string(p.pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

Sample Take(Program& p) {
  return Sample{CpuSeconds(p), OwnCpuSeconds(p), Wakeups(p), LastPid(p), RssMiB(p)};
}

// ---- first paint: from the start to the first pixel of the program's window that is not the
// black of the bare screen (Qt windows have no background of their own before they paint).

class Watcher {
 public:
  explicit Watcher(const std::string& display) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~Watcher() { xcb_disconnect(connection_); }
  bool Ok() const { return !xcb_connection_has_error(connection_); }

  void Drain() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) std::free(e);
  }

  // Seconds from start to the first paint of a newly mapped window, or a negative value.
  double FirstPaint(Clock::time_point start, double boundSeconds) {
    xcb_window_t window = XCB_NONE;
    while (Seconds(Clock::now() - start) < boundSeconds) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY) {
          auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
          if (!map->override_redirect && window == XCB_NONE) window = map->window;
        }
        std::free(e);
      }
      if (window != XCB_NONE && Painted(window)) return Seconds(Clock::now() - start);
      std::this_thread::sleep_for(std::chrono::microseconds(window == XCB_NONE ? 500 : 200));
    }
    return -1;
  }

 private:
  bool Painted(xcb_window_t window) {
    auto* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry) return false;
    uint16_t width = geometry->width, height = geometry->height;
    std::free(geometry);
    auto* image = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
        nullptr);
    if (!image) return false;
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
    int count = xcb_get_image_data_length(image) / 4;
    bool painted = std::any_of(pixels, pixels + count, [](uint32_t p) { return p & 0xFFFFFF; });
    std::free(image);
    return painted;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
};

double Median(std::vector<double> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }),
               values.end());
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

Options Parse(int argc, char** argv) {
  Options o;
  o.bin = fs::path(fs::read_symlink("/proc/self/exe")).parent_path().string();
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    if (key == "--seconds") o.seconds = std::max(1, std::atoi(argv[i + 1]));
    if (key == "--warmup") o.warmup = std::max(0, std::atoi(argv[i + 1]));
    if (key == "--paints") o.paints = std::max(0, std::atoi(argv[i + 1]));
    if (key == "--bin") o.bin = argv[i + 1];
  }
  return o;
}

std::string Cell(double value, const char* format) {
  if (value < 0) return "n/a";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

void Ratio(const char* label, double clock, double reference, const char* goal) {
  if (clock < 0 || reference <= 0) {
    std::printf("%s: n/a\n", label);
    return;
  }
  std::printf("%s: %.2fx%s\n", label, clock / reference, goal);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  std::vector<Program> programs(3);
  programs[0].name = "talvenor";
  programs[0].path = options.bin + "/talvenor";
  programs[1].name = "bare label";
  programs[1].path = options.bin + "/bench_label";
  programs[2].name = "label + date";
  programs[2].path = options.bin + "/bench_label_date";
  for (const Program& p : programs) {
    if (access(p.path.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "clock_idle: %s is missing (build it first)\n", p.path.c_str());
      return 1;
    }
  }
  signal(SIGPIPE, SIG_IGN);
  Xvfb server = StartXvfb();
  if (server.display.empty()) {
    std::fprintf(stderr, "clock_idle: Xvfb did not start\n");
    return 1;
  }
  std::vector<std::string> env = ProgramEnvironment(server.display);

  // First paint: each program alone on the server, the three in turn, the median of the runs.
  std::vector<std::vector<double>> paints(programs.size());
  {
    Watcher watcher(server.display);
    for (int run = 0; watcher.Ok() && run < options.paints; ++run) {
      for (size_t i = 0; i < programs.size(); ++i) {
        Program& p = programs[i];
        if (!Prepare(p, env, false)) continue;
        watcher.Drain();
        Clock::time_point start = Clock::now();
        Go(p);
        paints[i].push_back(watcher.FirstPaint(start, 15.0));
        Stop(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
  }

  // Idle: the three together, past their start, for the measuring window.
  for (Program& p : programs) {
    Prepare(p, env, true);
    Go(p);
  }
  std::this_thread::sleep_for(std::chrono::seconds(options.warmup));
  std::vector<Sample> before, after;
  for (Program& p : programs) before.push_back(Take(p));
  Clock::time_point start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
  double span = Seconds(Clock::now() - start);
  for (Program& p : programs) after.push_back(Take(p));
  bool cgroups = std::all_of(programs.begin(), programs.end(),
                             [](const Program& p) { return !p.cgroup.empty(); });
  for (Program& p : programs) Stop(p);
  kill(server.pid, SIGTERM);
  waitpid(server.pid, nullptr, 0);

  struct Row {
    double cpu, ownCpu, wakeups, children, rss, paint;
  };
  std::vector<Row> rows;
  for (size_t i = 0; i < programs.size(); ++i) {
    Row r;
    r.cpu = 100.0 * (after[i].cpuSeconds - before[i].cpuSeconds) / span;
    r.ownCpu = 100.0 * (after[i].ownCpuSeconds - before[i].ownCpuSeconds) / span;
    r.wakeups = static_cast<double>(after[i].wakeups - before[i].wakeups) / span;
    r.children = before[i].lastPid < 0 || after[i].lastPid < 0
                     ? -1
                     : 60.0 * static_cast<double>(after[i].lastPid - before[i].lastPid) / span;
    r.rss = after[i].rssMiB;
    double median = Median(paints[i]);
    r.paint = median < 0 ? -1 : median * 1000.0;
    rows.push_back(r);
  }

  std::printf("clock_idle: %.0f s at idle on Xvfb %s (CPU from %s), first paint: median of %d\n",
              span, server.display.c_str(), cgroups ? "CPU accounting groups" : "/proc, in ticks",
              options.paints);
  std::printf("%-34s %14s %14s %14s\n", "", programs[0].name.c_str(), programs[1].name.c_str(),
              programs[2].name.c_str());
  auto line = [&rows](const char* label, double Row::*field, const char* format) {
    std::printf("%-34s", label);
    for (const Row& r : rows) std::printf(" %14s", Cell(r.*field, format).c_str());
    std::printf("\n");
  };
  line("CPU, % of one core, with children", &Row::cpu, "%.3f%%");
  line("  of which its own threads", &Row::ownCpu, "%.3f%%");
  line("wakeups per second", &Row::wakeups, "%.2f");
  line("children started per minute", &Row::children, "%.1f");
  line("RSS, MiB", &Row::rss, "%.1f");
  line("first paint, ms", &Row::paint, "%.1f");
  Ratio("idle CPU, clock / label running date", rows[0].cpu, rows[2].cpu, " (goal <= 1.00x)");
  Ratio("idle CPU, clock / bare label", rows[0].cpu, rows[1].cpu, "");
  Ratio("first paint, clock / bare label", rows[0].paint, rows[1].paint, " (goal <= 1.10x)");
  Ratio("wakeups, clock / bare label", rows[0].wakeups, rows[1].wakeups, "");
  Ratio("children, clock / label running date", rows[0].children, rows[2].children, "");
  Ratio("RSS, clock / bare label", rows[0].rss, rows[1].rss, "");
  return 0;
}

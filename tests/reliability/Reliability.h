#pragma once
// Shared pieces of the reliability runs: the short or long form, a game process that can be
// fed lines ahead of its answers and killed between them, and the report each run prints.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Value.h"

namespace reliability {

// SORTIE_RELIABILITY=long runs the long form; SORTIE_<NAME>=N sets one count directly.
inline int count(const char* name, int shortForm, int longForm) {
    std::string var = std::string("SORTIE_") + name;
    if (const char* v = std::getenv(var.c_str())) return std::max(0, std::atoi(v));
    const char* mode = std::getenv("SORTIE_RELIABILITY");
    return mode && std::string(mode) == "long" ? longForm : shortForm;
}

inline unsigned seed() {
    const char* v = std::getenv("SORTIE_RELIABILITY_SEED");
    return v ? unsigned(std::strtoul(v, nullptr, 10)) : 20261224u;
}

// One line a person reads: what was tried and what was found.
inline void report(const std::string& area, const std::string& tried, const std::string& found) {
    std::cout << "reliability: " << area << ": tried " << tried << "; found " << found << std::endl;
}

inline bool isOk(const engine::Value& v) {
    const engine::Value* ok = v.find("ok");
    return ok && ok->isBool() && ok->asBool();
}

inline bool sanitizerTrouble(const std::string& text) {
    return text.find("AddressSanitizer") != std::string::npos || text.find("runtime error:") != std::string::npos ||
           text.find("LeakSanitizer") != std::string::npos || text.find("UndefinedBehaviorSanitizer") != std::string::npos;
}

inline std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct Scratch {
    std::string path;
    Scratch() {
        char tmpl[] = "/tmp/sortie-reliab-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~Scratch() {
        std::error_code ec;
        // A test may have taken permissions away; give them back so the folder goes.
        for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
};

// The binary and the content as a user who may not enter the checkout can run them: a
// clone may sit in a folder only its owner can open (under /root, or made by mktemp -d).
// Copied once per test program into a folder everyone may read.
struct ReachableGame {
    std::string binary;
    std::string content;
};
inline const ReachableGame& reachableGame() {
    static const ReachableGame copy = [] {
        namespace fs = std::filesystem;
        char tmpl[] = "/tmp/sortie-reachable-XXXXXX";
        const std::string dir = mkdtemp(tmpl);
        ReachableGame g{dir + "/sortie", dir + "/content"};
        fs::copy_file(SORTIE_BINARY, g.binary);
        fs::copy(SORTIE_CONTENT_DIR, g.content, fs::copy_options::recursive);
        const auto all = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                         fs::perms::others_exec;
        fs::permissions(dir, all);
        fs::permissions(g.binary, all);
        for (auto& e : fs::recursive_directory_iterator(g.content))
            fs::permissions(e.path(), e.is_directory() ? all : all & ~(fs::perms::group_exec | fs::perms::others_exec));
        fs::permissions(g.content, all);
        // Gone with the test program.
        static const struct Remove {
            std::string path;
            ~Remove() {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        } remove{dir};
        return g;
    }();
    return copy;
}

// The game binary under the driver. Lines can be sent ahead of their answers, so a kill
// lands while the game is in the middle of one.
class GameProcess {
public:
    struct Options {
        bool drive = true;
        long fileSizeLimit = -1;  // bytes; 0 makes every write past the end fail (a full disk)
        int runAsUser = -1;       // a user id to run as (root reads every file, so unreadable needs another)
        bool windowed = false;    // a real GL context off screen, so textures and fonts are really read
        // Environment changes: a value to set, or nullopt to unset.
        std::map<std::string, std::optional<std::string>> env{};
        std::string cwd{};  // the folder it starts in; empty: ours
        std::string logFile{};  // --log to this file
    };
    GameProcess(std::vector<std::string> args, Options options) : GameProcess(std::move(args), options, 0) {}
    explicit GameProcess(std::vector<std::string> args) : GameProcess(std::move(args), Options{}, 0) {}
    ~GameProcess() {
        if (pid_ > 0) killNow();
        if (in_ >= 0) close(in_);
        if (out_ >= 0) close(out_);
    }

    void write(const std::string& line) {
        std::string l = line + "\n";
        const char* p = l.data();
        size_t left = l.size();
        while (left > 0) {
            ssize_t n = ::write(in_, p, left);
            if (n <= 0) return;  // the game has gone; its answers say so
            p += n;
            left -= size_t(n);
        }
    }
    // One answer line; empty when the game ended or gave none within the bound.
    std::string readLine(int timeoutMs = 120000) {
        for (;;) {
            auto nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return {};
            char buf[4096];
            ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) return {};
            buffer_.append(buf, size_t(n));
        }
    }
    engine::Value send(const std::string& line) {
        write(line);
        std::string answer = readLine();
        if (answer.empty()) throw std::runtime_error("no answer to " + line + "; stderr: " + stderrText());
        return engine::parseJson(answer);
    }
    // send() that must succeed.
    engine::Value ok(const std::string& line) {
        engine::Value v = send(line);
        const engine::Value* k = v.find("ok");
        if (!k || !k->isBool() || !k->asBool()) throw std::runtime_error(line + " -> " + engine::toJson(v));
        return v;
    }
    int prefInt(const std::string& key) {
        return int(ok(R"({"cmd":"prefs.get","key":")" + key + R"(","type":"int"})").find("value")->asNumber());
    }
    void killNow() {
        kill(pid_, SIGKILL);
        wait();
    }
    // Closes its input and waits (bounded) for the exit code; 128+signal when killed.
    int finish() {
        if (in_ >= 0) close(in_);
        in_ = -1;
        return wait();
    }
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string stderrText() const { return readFile(errPath_); }
    pid_t pid() const { return pid_; }

private:
    GameProcess(std::vector<std::string> args, Options options, int) : errPath_(scratch_.path + "/stderr.txt") {
        // Made before the fork: the child only execs.
        const ReachableGame reach = options.runAsUser >= 0 ? reachableGame() : ReachableGame{};
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, 2);
            close(in[1]);
            close(out[0]);
            if (options.fileSizeLimit >= 0) {
                rlimit r{rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
                setrlimit(RLIMIT_FSIZE, &r);
                signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG, as on a full disk
            }
            if (options.runAsUser >= 0 && (setgid(gid_t(options.runAsUser)) != 0 || setuid(uid_t(options.runAsUser)) != 0))
                _exit(126);
            for (auto& [name, value] : options.env) {
                if (value) setenv(name.c_str(), value->c_str(), 1);
                else unsetenv(name.c_str());
            }
            if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(125);
            std::vector<std::string> full{options.runAsUser >= 0 ? reach.binary : std::string(SORTIE_BINARY)};
            if (options.runAsUser >= 0) {
                full.push_back("--content");
                full.push_back(reach.content);
            }
            if (!options.logFile.empty()) {
                full.push_back("--log");
                full.push_back(options.logFile);
            }
            if (options.drive) full.push_back("--drive");
            if (options.windowed) {
                setenv("SDL_VIDEODRIVER", "offscreen", 1);
                setenv("LP_NUM_THREADS", "1", 1);
                setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the GL and sound drivers' own, at exit
                full.push_back("--set");
                full.push_back("windowWidth=640");
                full.push_back("--set");
                full.push_back("windowHeight=360");
            } else {
                full.push_back("--headless");
            }
            for (auto& a : args) full.push_back(a);
            std::vector<char*> argv;
            for (auto& a : full) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        signal(SIGPIPE, SIG_IGN);
        in_ = in[1];
        out_ = out[0];
    }

    Scratch scratch_;
    std::string errPath_;
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
};

}  // namespace reliability

/*
 * Starts the game as a child process with pipes on its standard input and output, and its error
 * output in a temporary file. Commands and answers go in lockstep: one line out, one line back. A
 * test ends with finish, wait or killNow, each of which reaps the process, and the destructor
 * kills a game still running. Nothing may be sent after finish, which closes the command pipe.
 */
#pragma once
// Runs the real game binary under the driver, as QA tools do.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Value.h"

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/sortie-e2e-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

class DrivenGame {
public:
    explicit DrivenGame(std::vector<std::string> args, bool drive = true, bool headless = true) {
        errPath_ = errDir_.path + "/stderr.txt";
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // A file never fills up the way an unread pipe does, so heavy logging cannot block the
            // game.
            int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, 2);
            close(in[1]);
            close(out[0]);
            std::vector<std::string> full{SORTIE_BINARY};
            if (drive) full.push_back("--drive");
            if (headless) full.push_back("--headless");
            for (auto& a : args) full.push_back(a);
            std::vector<char*> argv;
            // These pointers reach into the strings of full, which therefore must not change
            // before execv.
            for (auto& a : full) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails; _exit avoids running the test process's exit handlers
            // in the child.
            _exit(127);
        }
        close(in[0]);
        // While this end stayed open here, reading would not see end of file after the game exits.
        close(out[1]);
        toGame_ = fdopen(in[1], "w");
        fromGame_ = fdopen(out[0], "r");
    }
    ~DrivenGame() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (toGame_) fclose(toGame_);
        if (fromGame_) fclose(fromGame_);
    }

    // Sends one line and reads its one answer.
    engine::Value send(const std::string& line) {
        std::string answer = sendRaw(line);
        return answer.empty() ? engine::Value() : engine::parseJson(answer);
    }
    std::string sendRaw(const std::string& line) {
        fputs((line + "\n").c_str(), toGame_);
        // Without the flush the line could stay buffered while both sides wait.
        fflush(toGame_);
        std::string answer;
        int c;
        while ((c = fgetc(fromGame_)) != EOF && c != '\n') answer.push_back(char(c));
        return answer;
    }

    // Closes its input and waits for the exit code.
    int finish() {
        fclose(toGame_);
        toGame_ = nullptr;
        return wait();
    }
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        // A signal death maps to 128 plus its number, so SIGKILL gives 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void killNow() {
        kill(pid_, SIGKILL);
        wait();
    }
    std::string stderrText() const {
        std::ifstream f(errPath_);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

private:
    TempDir errDir_;
    std::string errPath_;
    pid_t pid_ = -1;
    FILE* toGame_ = nullptr;
    FILE* fromGame_ = nullptr;
};

inline bool isOk(const engine::Value& v) {
    const engine::Value* ok = v.find("ok");
    return ok && ok->isBool() && ok->asBool();
}

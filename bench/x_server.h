#pragma once

#include <cstdlib>
#include <string>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// An X server of the benchmark's own (Xvfb) when no display is set, so the window is measured
// on a real X display rather than Qt's offscreen platform. Stopped when the object goes.
class XServer
{
public:
    explicit XServer(int display_number)
    {
        if (std::getenv("DISPLAY"))
            return;
        const std::string display = ":" + std::to_string(display_number);
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display_number);
        _pid = fork();
        if (_pid == 0) {
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                   nullptr);
            std::_Exit(127);
        }
        // Ready once its socket takes a connection; the file alone may be a leftover.
        for (int i = 0; i < 100 && !accepts(socket); ++i)
            usleep(50000);
        setenv("DISPLAY", display.c_str(), 1);
    }
    ~XServer() { stop(); }
    void stop()
    {
        if (_pid <= 0)
            return;
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
    }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

private:
    static bool accepts(const std::string &path)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        close(fd);
        return ok;
    }

    pid_t _pid = -1;
};

#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace halvex::test {

// The real halvex-service binary on an ephemeral port with a fresh data folder, stopped (SIGTERM) when
// the object goes away.
struct CompletedRun {
    int exit_code = -1;
    std::string output;  // standard output and error together
};

// Runs halvex-service with `arguments` (after the default deployment profile) and waits for it to end.
CompletedRun run_service_command(const std::vector<std::string>& arguments);

// Whether the account API creates plain accounts: most tests make their users that way.
enum class SignUps { open, closed };

class ServiceProcess {
public:
    explicit ServiceProcess(std::vector<std::string> extra_arguments = {}, SignUps sign_ups = SignUps::open);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    const std::filesystem::path& data_dir() const { return m_data_dir; }
    std::string log() const;
    // Waits (up to 10 s) until the log holds `text`; request lines are written just after the reply.
    bool wait_for_log(const std::string& text) const;

    void kill_hard();  // SIGKILL, as a crash would
    void start();      // (re)starts on the same data folder

private:
    void stop();

    std::filesystem::path m_root;
    std::filesystem::path m_data_dir;
    std::vector<std::string> m_extra_arguments;
    pid_t m_pid = -1;
    int m_port = 0;
    int m_starts = 0;
};

}  // namespace halvex::test

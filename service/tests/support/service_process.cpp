/*
 * Runs the service binary in two ways: once to completion through a shell, or as a background
 * child that a test can kill and start again. The child writes to a log file, and start() polls
 * that file to learn which port was bound. Data folder, arguments and static files live as long as
 * the object, so a restart sees the same state, while the process id, port and log change with
 * each start.
 */
#include "support/service_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <thread>

namespace halvex::test {

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& file) {
    // A file that does not exist yet reads as an empty string, which lets the polling loops begin
    // before the child has created its log.
    std::ifstream stream(file);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

}  // namespace

CompletedRun run_service_command(const std::vector<std::string>& arguments) {
    std::string command = std::string(HALVEX_SERVICE_BINARY) + " --deploy '" + HALVEX_DEPLOY_FILE + "'";
    // Single quotes make the shell pass spaces and special characters through unchanged, so an
    // argument must not contain a single quote itself.
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " 2>&1";
    CompletedRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, read);
    int status = pclose(pipe);
    // A run ended by a signal has no exit code and reports -1, the same as one whose pipe could
    // not be opened.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ServiceProcess::ServiceProcess(std::vector<std::string> extra_arguments, SignUps sign_ups)
    : m_extra_arguments(std::move(extra_arguments)) {
    // Stored with the other arguments so that a later start() passes it again.
    if (sign_ups == SignUps::open) m_extra_arguments.push_back("--open-sign-ups");
    std::string pattern = (fs::temp_directory_path() / "halvex-service-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    m_root = pattern;
    m_data_dir = m_root / "data";
    fs::create_directories(m_root / "static");
    // The temporary stream closes at the end of this statement, so the page is complete on disk
    // before the service starts.
    std::ofstream(m_root / "static" / "index.html") << "<!doctype html><title>Halvex Agent</title>";
    start();
}

ServiceProcess::~ServiceProcess() {
    stop();
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

std::string ServiceProcess::log() const { return read_file(m_root / ("service-" + std::to_string(m_starts) + ".log")); }

bool ServiceProcess::wait_for_log(const std::string& text) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (log().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void ServiceProcess::start() {
    // A new number gives each start its own log; otherwise the search below could match the port
    // line of the previous run. It also means log() shows the latest run only.
    ++m_starts;
    fs::path log_file = m_root / ("service-" + std::to_string(m_starts) + ".log");
    // Port 0 lets the system choose a free port, so port() has to be asked again after each
    // restart.
    std::vector<std::string> arguments = {HALVEX_SERVICE_BINARY, "--port", "0", "--data", m_data_dir.string(),
                                          "--static", (m_root / "static").string(), "--deploy", HALVEX_DEPLOY_FILE};
    arguments.insert(arguments.end(), m_extra_arguments.begin(), m_extra_arguments.end());
    m_pid = fork();
    if (m_pid == 0) {
        int output = ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        std::vector<char*> argv;
        // The pointers refer to the strings in `arguments`, which stay alive until execv()
        // replaces the process.
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv() fails. _exit() skips the exit handlers and buffered output that
        // the child copied from the test process.
        _exit(127);
    }
    // Wait for the line that names the bound port (or for the process to end).
    const std::regex listening("listening on http://127\\.0\\.0\\.1:(\\d+)");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch match;
        std::string text = read_file(log_file);
        if (std::regex_search(text, match, listening)) {
            m_port = std::stoi(match[1]);
            return;
        }
        int status = 0;
        // WNOHANG returns 0 while the child runs, so an early exit is noticed at once, not after
        // 30 seconds. The child is reaped here, and -1 keeps stop() from signalling its old id.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            throw std::runtime_error("halvex-service exited at start: " + text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("halvex-service did not start listening: " + read_file(log_file));
}

void ServiceProcess::stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    // Waiting reaps the child and ensures it has ended before the destructor removes its folder.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

// Call this before start() to simulate a restart after a crash: the child gets no chance to clean
// up, and the data folder stays as it was.
void ServiceProcess::kill_hard() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

}  // namespace halvex::test

#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halvex::test {

// A message as an SMTP client handed it over.
struct ReceivedMail {
    std::string from;
    std::vector<std::string> recipients;
    std::string data;  // headers and body, as sent after DATA (without the final ".")
};

// A small plain SMTP server on 127.0.0.1 that accepts every message, one session at a time.
class SmtpSink {
public:
    SmtpSink();
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    int port() const { return m_port; }
    std::vector<ReceivedMail> messages() const;

private:
    void serve();
    void session(int connection);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<ReceivedMail> m_messages;
    std::thread m_thread;
};

}  // namespace halvex::test

/*
 * Receives mail over loopback TCP on a background thread and keeps it in memory for a test to
 * inspect. The constructor opens the listening socket and learns its port before it starts the
 * thread, which runs serve(): wait for a connection, hold its whole dialogue in session(), close
 * it. Finished messages go into m_messages under m_mutex, the same lock messages() takes to copy
 * them out.
 */
#include "support/smtp_sink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace halvex::test {

namespace {

// Reads one CRLF-terminated line; false when the peer closed the connection.
bool read_line(int connection, std::string& pending, std::string& line) {
    for (;;) {
        // One recv may bring several lines or part of one, so what follows the CRLF stays in
        // pending for the next call. The caller must pass the same pending for the whole
        // connection.
        std::size_t end = pending.find("\r\n");
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 2);
            return true;
        }
        char buffer[4096];
        ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
}

void reply(int connection, const std::string& text) { ::send(connection, text.data(), text.size(), MSG_NOSIGNAL); }

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "<a@b>" out of "MAIL FROM:<a@b> SIZE=10".
std::string address_of(const std::string& line) {
    // The result leaves the brackets out: for the line above, open is 10 and close 14, so it takes
    // 3 characters from index 11, a@b.
    std::size_t open = line.find('<'), close = line.find('>');
    return open == std::string::npos || close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

}  // namespace

SmtpSink::SmtpSink() {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 4) != 0)
        throw std::runtime_error("SmtpSink cannot listen");
    // sin_port was 0 at bind, so the kernel picked a free port; read back which one.
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

SmtpSink::~SmtpSink() {
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    // The join comes before the close so that serve() never polls a descriptor number that is
    // already released.
    m_thread.join();
    ::close(m_listener);
}

std::vector<ReceivedMail> SmtpSink::messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

void SmtpSink::serve() {
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The timeout brings an idle loop back to m_stopping every 100 ms.
        if (::poll(&waiting, 1, 100) <= 0) continue;
        int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0) continue;
        session(connection);
        ::close(connection);
    }
}

void SmtpSink::session(int connection) {
    std::string pending, line;
    ReceivedMail mail;
    reply(connection, "220 sink.test ESMTP\r\n");
    while (read_line(connection, pending, line)) {
        std::string command = upper(line.substr(0, 4));
        if (command == "EHLO") reply(connection, "250-sink.test\r\n250 8BITMIME\r\n");
        else if (command == "HELO") reply(connection, "250 sink.test\r\n");
        else if (command == "MAIL") mail = {address_of(line), {}, ""}, reply(connection, "250 OK\r\n");
        else if (command == "RCPT") mail.recipients.push_back(address_of(line)), reply(connection, "250 OK\r\n");
        else if (command == "DATA") {
            reply(connection, "354 End data with <CR><LF>.<CR><LF>\r\n");
            while (read_line(connection, pending, line) && line != ".") mail.data += line + "\r\n";
            {
                std::lock_guard lock(m_mutex);
                m_messages.push_back(mail);
            }
            // The mail is stored before this reply, so a client that has its 250 can count on
            // messages() holding it.
            reply(connection, "250 OK queued\r\n");
        } else if (command == "QUIT") {
            reply(connection, "221 Bye\r\n");
            return;
        } else reply(connection, "250 OK\r\n");
    }
}

}  // namespace halvex::test

/*
 * Builds a plain-text mail and uploads it over SMTP with libcurl. send_mail checks the
 * configuration, both addresses and the URL scheme before it opens a transfer, then mail_text
 * renders headers and body into one string. That string sits in an Upload, from which libcurl
 * pulls pieces through supply while curl_easy_perform runs. The call blocks until the server has
 * answered or the timeout ends it.
 */
#include "notifications/smtp_mailer.h"

#include <curl/curl.h>

#include <ctime>
#include <memory>

#include "core/clock.h"
#include "crypto/base64.h"
#include "notifications/web_request.h"

namespace halvex {

namespace {

constexpr long timeout_seconds = 30;

bool plain_ascii(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// A header value that may hold any UTF-8 text, as an RFC 2047 encoded word when needed.
std::string header_text(const std::string& text) {
    // Line breaks become spaces before anything else, so a subject cannot end its header early and
    // start another one. The subject "é" is then not plain ASCII and leaves as "=?UTF-8?B?w6k=?=".
    std::string single_line;
    for (char c : text) single_line += (c == '\r' || c == '\n') ? ' ' : c;
    return plain_ascii(single_line) ? single_line : "=?UTF-8?B?" + base64_encode(single_line) + "?=";
}

std::string rfc5322_date(std::int64_t now_ms) {
    std::time_t seconds = static_cast<std::time_t>(now_ms / 1000);
    std::tm utc{};
    // gmtime_r fills a caller-owned struct, so concurrent sends do not share a buffer, and its UTC
    // result is what makes the fixed +0000 correct.
    gmtime_r(&seconds, &utc);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return buffer;
}

std::string crlf_lines(const std::string& text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Every CR is dropped and every LF written as CRLF, so mixed input ends up uniform:
        // "a\r\nb\nc" becomes "a\r\nb\r\nc". A CR without an LF disappears.
        if (text[i] == '\r') continue;
        if (text[i] == '\n') lines += "\r\n";
        else lines += text[i];
    }
    return lines;
}

struct Upload {
    std::string data;
    std::size_t sent = 0;
};

// libcurl's read callback: it copies at most the room offered and moves the position on. Ten bytes
// read through a four-byte buffer go out as 4, 4 and 2; the next call returns 0, which tells
// libcurl that the upload is complete.
std::size_t supply(char* buffer, std::size_t size, std::size_t count, void* source) {
    auto* upload = static_cast<Upload*>(source);
    std::size_t bytes = std::min(size * count, upload->data.size() - upload->sent);
    upload->data.copy(buffer, bytes, upload->sent);
    upload->sent += bytes;
    return bytes;
}

}  // namespace

bool is_mail_address(const std::string& address) {
    if (address.size() > 254) return false;
    // The bound 0x20 covers the space and all control characters, CR and LF among them, which
    // matters because the address goes unencoded into headers and SMTP commands. Bytes above 0x7f
    // pass.
    for (unsigned char c : address)
        if (c <= 0x20 || c == '<' || c == '>' || c == ',' || c == ';' || c == 0x7f) return false;
    std::size_t at = address.find('@');
    // "a@b" passes, while "@b", "a@" and "a@b@c" fail; the domain needs no dot.
    return at != std::string::npos && at > 0 && at + 1 < address.size() && address.find('@', at + 1) == std::string::npos;
}

// Puts both addresses in as they are, so callers must have checked them with is_mail_address, as
// send_mail does. The empty line ends the headers.
std::string mail_text(const std::string& from, const MailMessage& message, std::int64_t now_ms) {
    return "Date: " + rfc5322_date(now_ms) + "\r\n" +
           "From: Halvex <" + from + ">\r\n" +
           "To: <" + message.to + ">\r\n" +
           "Subject: " + header_text(message.subject) + "\r\n" +
           "MIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n"
           "Content-Transfer-Encoding: 8bit\r\n"
           "\r\n" +
           crlf_lines(message.text) + "\r\n";
}

Status send_mail(const ChannelSettings& settings, const MailMessage& message) {
    if (!settings.email_configured()) return bad_request("E-mail delivery is not configured on this service: no SMTP server is set up.");
    if (!is_mail_address(message.to)) return bad_request("\"" + message.to + "\" is not an e-mail address.");
    if (!is_mail_address(settings.smtp_from)) return internal_error("The service's sender address (SMTP_FROM) is not an e-mail address.");
    bool implicit_tls = settings.smtp_url.rfind("smtps://", 0) == 0;
    if (!implicit_tls && settings.smtp_url.rfind("smtp://", 0) != 0)
        return internal_error("The service's SMTP_URL must start with smtp:// or smtps://.");

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return internal_error("cannot start an SMTP transfer");
    CURL* handle = curl.get();
    Upload upload{mail_text(settings.smtp_from, message, now_ms())};
    std::string sender = "<" + settings.smtp_from + ">";
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + message.to + ">").c_str());
    curl_easy_setopt(handle, CURLOPT_URL, settings.smtp_url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(handle, CURLOPT_USE_SSL, implicit_tls || !is_loopback_url(settings.smtp_url) ? CURLUSESSL_ALL : CURLUSESSL_TRY);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeout_seconds);
    // Keeps libcurl from using signals for its timeouts, which would not be thread-safe in a
    // service with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    if (!settings.smtp_username.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, settings.smtp_username.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, settings.smtp_password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, sender.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, supply);
    curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    CURLcode code = curl_easy_perform(handle);
    // libcurl does not copy this list, so it may be freed only after the transfer has finished.
    curl_slist_free_all(recipients);
    if (code != CURLE_OK) return internal_error(std::string("The e-mail could not be sent: ") + curl_easy_strerror(code) + ".");
    return success();
}

}  // namespace halvex

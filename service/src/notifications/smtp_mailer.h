#pragma once

#include <string>

#include "core/result.h"
#include "notifications/channel_settings.h"

namespace halvex {

struct MailMessage {
    std::string to;
    std::string subject;
    std::string text;  // plain text, UTF-8
};

// Whether the text is one plain e-mail address (no spaces, line breaks or angle brackets; one at sign
// with text on both sides).
bool is_mail_address(const std::string& address);

// The message as sent: headers (the subject encoded when it is not plain ASCII) and the text with
// CRLF line ends.
std::string mail_text(const std::string& from, const MailMessage& message, std::int64_t now_ms);

// Sends one message through the configured SMTP server with libcurl. smtps:// speaks TLS from the
// start; smtp:// must upgrade with STARTTLS, except towards a loopback server where plain SMTP is
// accepted when the server offers no TLS. Certificates are always checked.
Status send_mail(const ChannelSettings& settings, const MailMessage& message);

}  // namespace halvex

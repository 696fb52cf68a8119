#include "data_url.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(DataUrl, DecodesTextAndBase64) {
    const DataUrlContent text = decode_data_url("data:,Hello%2C%20World");
    ASSERT_TRUE(text.ok);
    EXPECT_EQ(text.mime_type, "text/plain;charset=US-ASCII");
    EXPECT_EQ(text.bytes, "Hello, World");

    const DataUrlContent binary = decode_data_url("data:application/octet-stream;base64,AAEC/w==");
    ASSERT_TRUE(binary.ok);
    EXPECT_EQ(binary.mime_type, "application/octet-stream");
    EXPECT_EQ(binary.bytes, std::string("\x00\x01\x02\xFF", 4));
    EXPECT_EQ(decode_data_url("data:text/plain;BASE64,aGk").bytes, "hi");
}

TEST(DataUrl, FailuresCarryTheirTexts) {
    EXPECT_EQ(decode_data_url("data:text/plain").error, "failed to process data url");
    EXPECT_EQ(decode_data_url("data:;base64,a$b=").error, "failed to decode data url into bytes");
    EXPECT_EQ(decode_data_url("data:;base64,abcde").error, "failed to decode data url into bytes");
}

}  // namespace
}  // namespace halvex

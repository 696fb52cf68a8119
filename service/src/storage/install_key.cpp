/*
 * Loads a 32-byte key from a file, creating the file with random bytes on first use. The key
 * returned is the one read back from the file, so processes starting together end up with the same
 * key.
 */
#include "storage/install_key.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "crypto/random.h"

namespace halvex {

namespace {

constexpr std::size_t key_bytes = 32;

Status write_new_key(const std::filesystem::path& file) {
    // O_EXCL: two processes starting at once never overwrite each other's key.
    int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (descriptor < 0) {
        // Another process created the file after the existence check; its key is the one to use.
        if (errno == EEXIST) return success();
        return internal_error("cannot create " + file.string() + ": " + std::strerror(errno));
    }
    std::string key = random_bytes(key_bytes);
    // fsync has the key on disk before success is reported, as whatever depends on it could not be
    // matched by a new key.
    bool written = ::write(descriptor, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (!written) return internal_error("cannot write " + file.string());
    return success();
}

}  // namespace

Result<std::string> load_or_create_install_key(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) {
        Status created = write_new_key(file);
        if (!created) return created.error();
    }
    std::ifstream stream(file, std::ios::binary);
    std::string key((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // A file of the wrong length, even an empty one, is an error and is not replaced; an
    // unreadable file ends here too, with zero bytes.
    if (key.size() != key_bytes) return internal_error(file.string() + " does not hold a valid key");
    return key;
}

}  // namespace halvex

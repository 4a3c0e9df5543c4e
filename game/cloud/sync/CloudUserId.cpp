/*
 * Hashes account ids with OpenSSL's one-shot digest call and spells the bytes as hex text.
 */
#include "game/cloud/sync/CloudUserId.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace tarn::authcloudsave {

namespace {
// Part of every stored digest: with another salt, ids already stored would no longer match.
constexpr std::string_view kSalt = "rovenhale.cloud.user/1:";
}  // namespace

std::string Sha256Hex(std::string_view input) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(std::size_t{length} * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0x3A becomes "3a", and 32 bytes give 64 characters.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

std::string CloudUserDigest(std::string_view userId) {
  if (userId.empty()) return {};
  std::string input(kSalt);
  input.append(userId);
  return Sha256Hex(input);
}

}  // namespace tarn::authcloudsave

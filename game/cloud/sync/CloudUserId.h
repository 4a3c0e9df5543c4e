#pragma once

#include <string>
#include <string_view>

namespace tarn::authcloudsave {

// The stored form of a cloud account id: the lowercase hex SHA-256 of a fixed salt and
// the id, so the account id itself never sits in the data folder. An empty id stays
// empty. Stored ids are compared in this form.
std::string CloudUserDigest(std::string_view userId);

// The lowercase hex SHA-256 of `input`.
std::string Sha256Hex(std::string_view input);

}  // namespace tarn::authcloudsave

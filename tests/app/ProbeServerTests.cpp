/*
 * Starts a real ProbeServer and asks it over loopback HTTP, checking the status and body behind
 * each URL it hands out and the 404 for an unknown path. Parse cuts a URL up because the client
 * takes host and port apart from the path. Each test asserts ok() before it uses Urls().
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <vector>

#include "ProbeServer.h"

namespace tarn::app {
namespace {

// Splits "http://127.0.0.1:PORT/path" into the client's address and the path.
struct Target {
  std::string host;
  int port = 0;
  std::string path;
};
Target Parse(const std::string& url) {
  const std::string rest = url.substr(std::string("http://").size());
  const std::size_t colon = rest.find(':');
  const std::size_t slash = rest.find('/');
  return {rest.substr(0, colon), std::stoi(rest.substr(colon + 1, slash - colon - 1)), rest.substr(slash)};
}

// The probes take two endpoints answering 204 and a last one answering 200 with text.
TEST(ProbeServerTest, AnswersTheThreeProbesAsThePublicEndpointsDo) {
  ProbeServer server;
  ASSERT_TRUE(server.ok()) << server.error();
  const std::vector<std::string> urls = server.Urls();
  ASSERT_EQ(urls.size(), 3u);
  const int expected[] = {204, 204, 200};
  for (std::size_t i = 0; i < urls.size(); ++i) {
    SCOPED_TRACE(urls[i]);
    const Target target = Parse(urls[i]);
    EXPECT_EQ(target.host, "127.0.0.1");
    httplib::Client client(target.host, target.port);
    const auto answer = client.Get(target.path);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, expected[i]);
    EXPECT_EQ(answer->body.empty(), expected[i] == 204);
  }
  const Target other = Parse(urls[0]);
  httplib::Client client(other.host, other.port);
  const auto missing = client.Get("/elsewhere");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST(ProbeServerTest, TwoRunsGetPortsOfTheirOwn) {
  ProbeServer first;
  ProbeServer second;
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(second.ok());
  // Both servers are still alive here, so they cannot be sharing one port.
  EXPECT_NE(first.Urls()[0], second.Urls()[0]);
}

}  // namespace
}  // namespace tarn::app

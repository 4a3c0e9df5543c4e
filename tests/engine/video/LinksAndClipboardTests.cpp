/*
 * Checks that opened links and copied text are recorded per application: the list of opened URLs
 * matches the order of announcement even when a handler opens another link, and a second
 * Application entered through a Scope starts with an empty clipboard and no links.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/Clipboard.h"
#include "engine/device/UrlOpener.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

using LinksAndClipboardTest = test::AppFixture;

TEST_F(LinksAndClipboardTest, OpenedLinksAreKeptInOrderAndAnnounced) {
  std::vector<std::string> announced;
  Subscription sub = UrlOpener::urlOpened().Subscribe([&](const std::string& url) {
    // Recording before the nested open keeps a ahead of b, even if the second announcement is
    // delivered inside this call.
    announced.push_back(url);
    // Opening another link from the handler must not disturb the one announced.
    if (url == "https://a") UrlOpener::OpenURL("https://b");
  });
  UrlOpener::OpenURL("https://a");
  EXPECT_EQ(UrlOpener::openedUrls(), (std::vector<std::string>{"https://a", "https://b"}));
  EXPECT_EQ(announced, UrlOpener::openedUrls());
}

TEST_F(LinksAndClipboardTest, ClipboardAndLinksBelongToTheirApplication) {
  GUIUtility::SetSystemCopyBuffer("id-1");
  GUIUtility::SetSystemCopyBuffer("id-1");
  UrlOpener::OpenURL("https://store");
  EXPECT_EQ(GUIUtility::systemCopyBuffer(), "id-1");
  EXPECT_EQ(GUIUtility::systemCopyCount(), 2) << "copying the same text twice is two copies";

  Application other;
  Application::Scope scope(other);
  EXPECT_EQ(GUIUtility::systemCopyBuffer(), "");
  EXPECT_TRUE(UrlOpener::openedUrls().empty());
}

}  // namespace
}  // namespace tarn::engine

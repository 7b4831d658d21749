// Opening links: web links and the stores' own schemes open; everything
// else is refused with a line naming the scheme, and nothing is opened.
#include <gtest/gtest.h>

#include <string>

#include "services/platform/link_opener.h"
#include "tests/services/services_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using ServicesLinks = knk_test::ServicesFixture;
using services::LinkOpener;

TEST_F(ServicesLinks, OnlyWebAndStoreLinksOpen) {
  struct Case {
    std::string url;
    const char* refusal;  // the line logged; null: the link opens
  };
  const Case cases[] = {
      {"https://play.google.com/store/apps/details?id=com.maker.blocks", nullptr},
      {"http://maker.example/privacy", nullptr},
      {"HTTPS://MAKER.EXAMPLE/", nullptr},
      {"market://details?id=com.maker.blocks", nullptr},
      {"itms-apps://itunes.apple.com/app/id1234567890", nullptr},
      {"file:///data/data/com.maker.knickknack/prefs.db", "Refused to open a link with the scheme \"file\""},
      {"javascript:alert(1)", "Refused to open a link with the scheme \"javascript\""},
      {"JavaScript://%0Aalert(1)", "Refused to open a link with the scheme \"javascript\""},
      {"intent://scan/#Intent;scheme=zxing;package=com.example;end",
       "Refused to open a link with the scheme \"intent\""},
      {"", "Refused to open a link without a scheme"},
      {"www.maker.example", "Refused to open a link without a scheme"},
      {" https://maker.example", "Refused to open a link without a scheme"},
      {"https:maker.example", "Refused to open a malformed \"https\" link"},
      {"https://", "Refused to open a malformed \"https\" link"},
      {"https://maker.example/\r\nHost: other", "Refused to open a \"https\" link with control characters"},
      {std::string("https://maker.example/a\0b", 25), "Refused to open a \"https\" link with control characters"},
      {"https://maker.example/caf\xc3\xa9", nullptr},
      {"https://maker.example/ other.example", "Refused to open a \"https\" link with white space"},
      {"https://maker.example/\xe2\x80\xa8next", "Refused to open a \"https\" link with white space"},  // U+2028
      {"https://maker.example/\xc2\xa0", "Refused to open a \"https\" link with white space"},            // no-break space
      {"https://maker.example/\xff", "Refused to open a \"https\" link that is not valid UTF-8"},
      {"https://maker.example/\xc0\xaf", "Refused to open a \"https\" link that is not valid UTF-8"},  // overlong '/'
      {"https://maker.example/\xed\xa0\x80", "Refused to open a \"https\" link that is not valid UTF-8"},  // a surrogate
      {"https://maker.example/\xe2\x80", "Refused to open a \"https\" link that is not valid UTF-8"},  // cut short
      {"https://play.google.com@evil.example/store", "Refused to open a \"https\" link with a user name or password"},
      {"https://user:secret@maker.example/", "Refused to open a \"https\" link with a user name or password"},
      {"https://maker.example:99999/", "Refused to open a malformed \"https\" link"},
      {"https://[::1/", "Refused to open a malformed \"https\" link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    knk_test::TestEngine eng;
    LinkOpener& links = knk_test::CurrentServices().links();
    const bool opened = links.OpenURL(c.url);
    EXPECT_EQ(opened, c.refusal == nullptr);
    if (c.refusal) {
      EXPECT_EQ(eng.log().Texts(), std::vector<std::string>{c.refusal});
      EXPECT_TRUE(links.opened().empty());
    } else {
      EXPECT_TRUE(eng.log().lines().empty());
      ASSERT_EQ(links.opened().size(), 1u);
      EXPECT_EQ(links.opened()[0].url, c.url);
    }
  }
}

}  // namespace

#include "platform/url_password.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct UrlCase {
  const char* name;
  const char* url;
  const char* password;  // nullptr: none found
  const char* shown;
};

class UrlPassword : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlPassword, is_found_and_left_out_of_what_is_shown) {
  const UrlCase& c = GetParam();
  const std::optional<UrlPart> part = findUrlPassword(c.url);
  if (c.password) {
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(std::string_view(c.url).substr(part->begin, part->size), c.password);
    EXPECT_EQ(withUrlPassword(c.url, *part, c.password), c.url);
  } else {
    EXPECT_FALSE(part.has_value());
  }
  EXPECT_EQ(withoutUrlPassword(c.url), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, UrlPassword,
    testing::Values(
        UrlCase{"user_and_password", "postgresql://league:s3cret@db.example:5432/history", "s3cret",
                "postgresql://league@db.example:5432/history"},
        UrlCase{"no_password", "postgresql://league@db.example/history", nullptr,
                "postgresql://league@db.example/history"},
        UrlCase{"no_user_at_all", "postgresql://db.example:5432/history?sslmode=require", nullptr,
                "postgresql://db.example:5432/history?sslmode=require"},
        UrlCase{"empty_password", "postgresql://league:@db.example/h", "",
                "postgresql://league@db.example/h"},
        UrlCase{"encoded_at_sign", "postgresql://league:p%40ss@db.example/h", "p%40ss",
                "postgresql://league@db.example/h"},
        UrlCase{"at_sign_in_the_query_is_no_user", "postgresql://db.example/h?application_name=a@b",
                nullptr, "postgresql://db.example/h?application_name=a@b"},
        UrlCase{"user_named_password", "postgresql://password:x@db.example/h", "x",
                "postgresql://password@db.example/h"},
        UrlCase{"protected_with_a_slash", "postgresql://league:{vexmoor-secretbox}ab/c+d=@db/h",
                "{vexmoor-secretbox}ab/c+d=", "postgresql://league@db/h"},
        UrlCase{"query_parameter_last", "postgresql://db.example/h?sslmode=require&password=pw",
                "pw", "postgresql://db.example/h?sslmode=require"},
        UrlCase{"query_parameter_first", "postgresql://db.example/h?password=pw&sslmode=require",
                "pw", "postgresql://db.example/h?sslmode=require"},
        UrlCase{"query_parameter_alone", "postgresql://db.example/h?password=pw", "pw",
                "postgresql://db.example/h"},
        UrlCase{"no_scheme", "league:s3cret@db", nullptr, "league:s3cret@db"}),
    [](const testing::TestParamInfo<UrlCase>& info) { return info.param.name; });

}  // namespace
}  // namespace platform

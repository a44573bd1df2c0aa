/*
 * Checks the store that keeps large answers under a token until the page that asked fetches them.
 * The first two tests put texts in with keep, take them out with claim and expect nullopt once an
 * answer is used, forgotten or too old. Moments are passed to keep where age matters, so nothing
 * has to wait.
 */
#include <gtest/gtest.h>

#include "shell/large_answers.h"

using quorvel::shell::answer_token_for_path;
using quorvel::shell::LargeAnswers;

namespace {

constexpr std::uintptr_t PAGE = 1;
constexpr std::uintptr_t OTHER_PAGE = 2;

} // namespace

TEST(LargeAnswers, AnAnswerIsHandedOverOnceToThePageThatAskedAndToNoOneElse)
{
    LargeAnswers answers;
    auto const token = answers.keep("[1,2,3]", PAGE);
    auto const second = answers.keep("[4]", PAGE);
    EXPECT_NE(token, second);
    ASSERT_TRUE(answer_token_for_path("/answer/" + token)) << token;

    // Must come first: a refused claim has to leave the answer in place for its own page.
    EXPECT_EQ(answers.claim(token, OTHER_PAGE), std::nullopt);
    EXPECT_EQ(answers.claim(token, PAGE), "[1,2,3]");
    EXPECT_EQ(answers.claim(token, PAGE), std::nullopt) << "a second fetch of the same token";
    EXPECT_EQ(answers.claim(second, PAGE), "[4]");
}

TEST(LargeAnswers, APageThatGoesAwayOrNeverFetchesLeavesNothingBehind)
{
    LargeAnswers answers;
    auto const start = LargeAnswers::Clock::now();
    auto const gone = answers.keep("gone", PAGE, start);
    auto const kept = answers.keep("kept", OTHER_PAGE, start);
    answers.forget(PAGE);
    EXPECT_EQ(answers.claim(gone, PAGE), std::nullopt);

    // Keeping another answer long after drops the one never fetched.
    auto const later = answers.keep("later", PAGE, start + LargeAnswers::KEPT_FOR + std::chrono::seconds(1));
    EXPECT_EQ(answers.claim(kept, OTHER_PAGE), std::nullopt);
    EXPECT_EQ(answers.claim(later, PAGE), "later");
    // Covers all three ways out: forgotten, dropped for its age, and claimed.
    EXPECT_EQ(answers.size(), 0u);
}

TEST(LargeAnswers, OnlyAnswerPathsWithAWholeTokenNameOne)
{
    std::string const token(32, 'a');
    EXPECT_EQ(answer_token_for_path("/answer/" + token), token);
    // One character too many, one too few, upper case, a slash as the 32nd character, other paths,
    // and no leading slash.
    for (std::string const& path : std::initializer_list<std::string> { "/answer/", "/answer/" + token + "a",
             "/answer/" + token.substr(1), "/answer/" + std::string(32, 'A'), "/answer/" + std::string(31, 'a') + "/",
             "/index.html", "/answers/" + token, "answer/" + token })
        EXPECT_EQ(answer_token_for_path(path), std::nullopt) << path;
}

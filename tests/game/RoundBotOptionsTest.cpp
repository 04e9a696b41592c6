// The round bot's keys: defaults, every key, and one clear sentence for each bad one.
#include <gtest/gtest.h>

#include "app/RoundBot.h"

namespace tamago {
namespace {

// The first string sets seven keys at once; the words decline and skip turn acceptOffer and
// watchVideo to false. The second parse shows the defaults. There `until` is -1, which lies
// outside the 0 to 99999 that the key accepts, so it cannot be mistaken for a requested score.
TEST(RoundBotOptions, KeysSetTheirValuesAndTheRestKeepsTheDefaults) {
    std::string error;
    auto o =
        parseBotOptions("reaction=250,jitter=40,miss=0.2,until=12,offer=decline,video=skip,rounds=3", error);
    ASSERT_TRUE(o) << error;
    EXPECT_DOUBLE_EQ(o->reactionMs, 250);
    EXPECT_DOUBLE_EQ(o->jitterMs, 40);
    EXPECT_DOUBLE_EQ(o->miss, 0.2);
    EXPECT_EQ(o->until, 12);
    EXPECT_FALSE(o->acceptOffer);
    EXPECT_FALSE(o->watchVideo);
    EXPECT_EQ(o->rounds, 3);
    auto d = parseBotOptions("", error);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->until, -1);
    EXPECT_TRUE(d->acceptOffer && d->watchVideo);
    EXPECT_EQ(d->rounds, 1);
}

// Each case must give no options and exactly this sentence, with the offending text quoted as it
// was typed. A key without "=" fails as a pair, before its value is looked at.
TEST(RoundBotOptions, BadKeysAreRefusedWithOneSentence) {
    const std::pair<const char*, const char*> cases[] = {
        {"speed=3",
         "--bot knows reaction, jitter, miss, until, offer, video, rounds and then, not \"speed\""},
        {"miss", "--bot expects KEY=VALUE pairs separated by commas, not \"miss\""},
        {"miss=1.5", "--bot miss expects a number from 0 to 1, not \"1.5\""},
        {"reaction=fast", "--bot reaction expects a number from 0 to 5000, not \"fast\""},
        {"until=2.5", "--bot until expects a whole score from 0 to 99999, not \"2.5\""},
        {"rounds=0", "--bot rounds expects a whole number from 1 to 100000, not \"0\""},
        {"offer=maybe", "--bot offer expects accept or decline, not \"maybe\""},
        {"video=later", "--bot video expects watch or skip, not \"later\""},
        {"then=junk", "--bot then expects quit or stay, not \"junk\""},
    };
    for (const auto& [text, message] : cases) {
        // Fresh for each case, so a message left by the one before cannot pass for this one's.
        std::string error;
        EXPECT_FALSE(parseBotOptions(text, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

}  // namespace
}  // namespace tamago

#include "conference/broker/broker_url.h"

#include <gtest/gtest.h>

namespace {

TEST(BrokerUrl, RefusesWhatIsNone)
{
    for (const std::string text : {"", "h", "http://h", "mqtt://", "mqtt://:1", "mqtt://h:0",
             "mqtt://h:65536", "mqtt://h:1x", "mqtt://a b@h", "mqtt://a#@h", "mqtt://a:%4@h",
             "mqtt://a:%00@h", "mqtt://h/a/b", "mqtt://h/#", "mqtt://h/+", "mqtt://@h"}) {
        QD_Broker_Url url;
        EXPECT_NE(QD_Broker_Url::parse(text, url), "") << text;
    }
    for (const std::string text : {"mqtt+psk://g@h", "mqtt+psk://g:0123@h", "mqtt+psk://h",
             "mqtt+psk://g:0123456789abcdef0123456789abcdeg@h"}) {
        QD_Broker_Url url;
        ASSERT_EQ(QD_Broker_Url::parse(text, url), "");
        EXPECT_NE(url.secret_trouble(), "") << text;
    }
}

TEST(BrokerUrl, HidesThePasswordOfAnArgument)
{
    std::string argument = "--broker=mqtts://anna:s%40e@cret@h/c:d@e";
    qd_hide_password(argument.data());
    EXPECT_EQ(argument, "--broker=mqtts://anna:**********@h/c:d@e");
}

}

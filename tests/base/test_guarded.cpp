// How a user action is run at the window's edge: what the user reads of an error, a refusal or a
// silent stop, thrown by the action or kept by what refused it, and the connection checked first.
#include "ScriptedPrompter.h"

#include "base/Abort.h"
#include "base/DatabaseError.h"
#include "base/Guarded.h"
#include "base/Refusal.h"

#include <gtest/gtest.h>

namespace {

// Installs a connection keeper for the test's lifetime.
class Keeper {
public:
    explicit Keeper(std::function<bool()> keep) { setConnectionKeeper(std::move(keep)); }
    ~Keeper() { setConnectionKeeper({}); }
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;
};

}  // namespace

// The same failure is told alike whether the action throws it or answers false and leaves it with
// whatever refused it (a model).
TEST(Guarded, AFailureIsToldOnceAsItsKindWantsWhetherThrownOrKept)
{
    struct Case {
        const char* name;
        std::exception_ptr failure;
        QStringList errors, notices;
    };
    const Case cases[] = {
        {"error",
         std::make_exception_ptr(DatabaseError(QStringLiteral("Erro do banco"))),
         {"Erro do banco"},
         {}},
        {"refusal",
         std::make_exception_ptr(Refusal(QStringLiteral("Valor recusado"))),
         {},
         {"Valor recusado"}},
        {"silent stop", std::make_exception_ptr(Abort()), {}, {}},
        {"other", std::make_exception_ptr(std::runtime_error("falhou")), {"falhou"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool thrown : {true, false}) {
            ScriptedPrompter prompter;
            const bool done = thrown ? guarded([&] { std::rethrow_exception(c.failure); })
                                     : guardedCall([] { return false; }, [&] { return c.failure; });
            EXPECT_FALSE(done);
            EXPECT_EQ(prompter.errors, c.errors) << thrown;
            EXPECT_EQ(prompter.notices, c.notices) << thrown;
            EXPECT_TRUE(prompter.messages.isEmpty()) << thrown;
        }
    }
    // Refused without a reason to tell (a rule told the user already), or not refused at all.
    ScriptedPrompter prompter;
    EXPECT_FALSE(guardedCall([] { return false; }, [] { return std::exception_ptr(); }));
    int asked = 0;
    EXPECT_TRUE(guardedCall([] { return true; },
                            [&] {
                                ++asked;
                                return std::make_exception_ptr(Abort());
                            }));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE((prompter.errors + prompter.notices + prompter.messages).isEmpty());
}

TEST(Guarded, TheConnectionIsCheckedFirstAndALostOneMayBeMadeAgainFromTheMessage)
{
    ScriptedPrompter prompter;
    int checks = 0;
    bool serverAway = true;
    Keeper keeper([&] {
        ++checks;
        return !serverAway;
    });
    // Still away: the action is skipped.
    bool ran = false;
    EXPECT_FALSE(guardedCall(
        [&] {
            ran = true;
            return true;
        },
        [] { return std::exception_ptr(); }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(checks, 1);

    // Back, but the call fails on a lost connection: the user is asked, and on a yes the keeper
    // connects again at once.
    serverAway = false;
    prompter.answers = {true};
    const auto lost =
        std::make_exception_ptr(DatabaseError(QStringLiteral("Conexão perdida."), true));
    EXPECT_FALSE(guardedCall([] { return false; }, [&] { return lost; }));
    EXPECT_EQ(prompter.messages, QStringList{"Conexão perdida.\r\rReconectar agora?"});
    EXPECT_EQ(prompter.kinds, std::vector<MessageKind>{MessageKind::Question});
    EXPECT_EQ(checks, 3);
    EXPECT_TRUE(prompter.errors.isEmpty());
}

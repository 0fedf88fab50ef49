// The record navigator over the real ledger record set's model: what each button does, when it is
// enabled, the question before a delete, and the captions and look set by TraduzirNavegador.
#include "LedgerRowsFixture.h"

#include "storage/ui/RecordNavigator.h"
#include "base/Abort.h"
#include "base/DatabaseError.h"
#include "storage/RecordSetModel.h"

#include <QLayout>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using B = RecordNavigator::Button;

// Buttons are collected in enum order, so every expected list compared with this one has to be
// written in that order.
QList<B> enabledButtons(const RecordNavigator& nav)
{
    QList<B> out;
    for (int i = 0; i < RecordNavigator::kButtonCount; ++i)
        if (nav.button(B(i))->isEnabled())
            out << B(i);
    return out;
}

class NavigatorTest : public LedgerRowsFixture {
protected:
    void SetUp() override
    {
        open();
        // The navigator follows the fixture's own record set through this model, so moves made on
        // rs() show up in its buttons.
        model = std::make_unique<RecordSetModel>(rs());
        nav.setModel(model.get());
        nav.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
    }
    std::unique_ptr<RecordSetModel> model;
    RecordNavigator nav;
};

}  // namespace

TEST_F(NavigatorTest, DeleteAsksFirstAndDeletesOnlyOnConfirmation)
{
    // The question names the row on a second line, by the texts of the chosen fields.
    nav.setRowNameFields({"LCK_FORNECEDOR", "DATA", "VALOR_PAGO", "HISTORICO"});
    ASSERT_TRUE(rs().moveTo(1));  // code 2, "Salário"
    // The first answer declines the question. The record count and the current code must not
    // change.
    prompter.answers = {false};
    QTest::mouseClick(nav.button(B::Delete), Qt::LeftButton);
    EXPECT_EQ(prompter.messages,
              QStringList{"Apagar registro?\rBruno Lima - 10/03/2024 - Salário"});
    EXPECT_EQ(prompter.kinds, std::vector<MessageKind>{MessageKind::Question});
    EXPECT_EQ(rs().recordCount(), 6);
    EXPECT_EQ(rs()["CODIGO"].asInteger(), 2);

    // The second answer confirms. The row is deleted, and after commit the database no longer
    // holds code 2.
    prompter.answers = {true};
    QTest::mouseClick(nav.button(B::Delete), Qt::LeftButton);
    EXPECT_EQ(prompter.messages.size(), 2);
    EXPECT_EQ(rs().recordCount(), 5);
    commit();
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where CODIGO = 2").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 5);
}

TEST_F(NavigatorTest, MoveButtonsGoWhereTheySay)
{
    // The steps run in sequence from row 0 over six rows: Next gives 1, Last gives 5, Prior gives
    // 4 and First gives 0.
    const std::pair<B, int> steps[] = {{B::Next, 1}, {B::Last, 5}, {B::Prior, 4}, {B::First, 0}};
    for (const auto& [button, row] : steps) {
        EXPECT_TRUE(nav.press(button));
        EXPECT_EQ(rs().recNo(), row) << int(button);
    }
}

TEST_F(NavigatorTest, ButtonsFollowTheRecordSetsState)
{
    const QList<B> everyMove = {B::First, B::Prior, B::Next, B::Last};
    struct Step {
        const char* name;
        std::function<void()> act;
        QList<B> enabled;
    };
    // Each act runs on the state the previous step left. At the first row, First and Prior are
    // off. In edit, Post and Cancel replace Edit and Refresh, and Next and Last stay off because
    // the row is still the last one. A closed set enables nothing.
    const Step steps[] = {
        {"first row", [] {}, {B::Next, B::Last, B::Insert, B::Delete, B::Edit, B::Refresh}},
        {"middle row", [&] { rs().moveTo(2); },
         everyMove + QList<B>{B::Insert, B::Delete, B::Edit, B::Refresh}},
        {"last row",
         [&] { rs().last(); },
         {B::First, B::Prior, B::Insert, B::Delete, B::Edit, B::Refresh}},
        {"editing",
         [&] { rs().edit(); },
         {B::First, B::Prior, B::Insert, B::Delete, B::Post, B::Cancel}},
        {"posted",
         [&] { rs().post(); },
         {B::First, B::Prior, B::Insert, B::Delete, B::Edit, B::Refresh}},
        {"closed", [&] { rs().close(); }, {}},
        {"read-only record set",
         [&] {
             // Swapping in a model over the read-only ibTipos leaves no Insert, Delete or Edit. It
             // sits on its first row, so only Next, Last and Refresh are on.
             dm.ibTipos.open();
             model = std::make_unique<RecordSetModel>(dm.ibTipos);
             nav.setModel(model.get());
         },
         {B::Next, B::Last, B::Refresh}},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(enabledButtons(nav), s.enabled) << s.name;
    }
}

// Switching the display off (the bulk settlement) stops the navigator following the record set
// until it is switched on again.
TEST_F(NavigatorTest, StandsStillWhileTheDisplayIsOff)
{
    // While controls are disabled, the move to the last row is not shown: the buttons keep the
    // first-row state until enableControls makes them catch up.
    rs().disableControls();
    rs().last();
    EXPECT_FALSE(nav.button(B::First)->isEnabled());
    EXPECT_TRUE(nav.button(B::Last)->isEnabled());
    rs().enableControls();
    EXPECT_TRUE(nav.button(B::First)->isEnabled());
    EXPECT_FALSE(nav.button(B::Last)->isEnabled());
}

TEST_F(NavigatorTest, InsertAndPostWriteARowAndARefusedPostKeepsItPending)
{
    // Throwing Abort makes the post fail silently: press returns false, the state stays Insert and
    // Post stays enabled.
    rs().beforePost = [](RecordSet& r) {
        if (r["HISTORICO"].asString().isEmpty())
            throw Abort();
    };
    ASSERT_TRUE(nav.press(B::Insert));
    EXPECT_EQ(rs().state(), RecordSet::State::Insert);
    rs()["FORNECEDOR"].setValue(1);
    EXPECT_FALSE(nav.press(B::Post));
    EXPECT_EQ(rs().state(), RecordSet::State::Insert);
    EXPECT_TRUE(nav.button(B::Post)->isEnabled());

    rs()["HISTORICO"].setValue(QStringLiteral("Farmácia"));
    ASSERT_TRUE(nav.press(B::Post));
    // Committing is needed before the count, which is read through the database and not through
    // the record set.
    commit();
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where HISTORICO = 'Farmácia'").toInt(), 1);

    ASSERT_TRUE(nav.press(B::Edit));
    rs()["HISTORICO"].setValue(QStringLiteral("Outra"));
    // Cancel drops the unposted "Outra" and restores the posted value.
    ASSERT_TRUE(nav.press(B::Cancel));
    EXPECT_EQ(rs()["HISTORICO"].asString(), "Farmácia");
    // Refused silently by the rule above: nothing told by the navigator itself.
    EXPECT_TRUE((prompter.errors + prompter.notices).isEmpty());

    // A post the database refuses (a code already taken) is told once, in the error box, and the
    // row stays pending for the user to mend or cancel.
    ASSERT_TRUE(nav.press(B::Insert));
    // Code 1 already exists, so the database refuses this post.
    rs()["CODIGO"].setValue(1);
    rs()["FORNECEDOR"].setValue(1);
    rs()["HISTORICO"].setValue(QStringLiteral("Repetida"));
    EXPECT_FALSE(nav.press(B::Post));
    EXPECT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.notices.isEmpty());
    EXPECT_EQ(rs().state(), RecordSet::State::Insert);
    ASSERT_TRUE(nav.press(B::Cancel));
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where HISTORICO = 'Repetida'").toInt(), 0);
}

TEST_F(NavigatorTest, TraduzirNavegadorSetsCaptionsHintsAndLook)
{
    // Only five buttons are shown, yet the loop below expects TraduzirNavegador to set the caption
    // of every button, hidden ones included.
    nav.setVisibleButtons({B::Insert, B::Delete, B::Edit, B::Post, B::Cancel});
    TraduzirNavegador(&nav);
    // The captions are listed in enum order, so index i belongs to B(i).
    const char* const captions[] = {"Inicio", "Anterior", "Próximo", "Último",   "Novo",
                                    "Apagar", "Alterar",  "Gravar",  "Cancelar", "Atualizar"};
    for (int i = 0; i < RecordNavigator::kButtonCount; ++i) {
        QToolButton* b = nav.button(B(i));
        SCOPED_TRACE(captions[i]);
        EXPECT_EQ(b->text(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(b->toolTip(), b->text());
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_TRUE(b->font().bold());
        EXPECT_TRUE(b->font().underline());
        EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    }
    EXPECT_EQ(nav.visibleButtons(), (QList<B>{B::Insert, B::Delete, B::Edit, B::Post, B::Cancel}));
    EXPECT_EQ(nav.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(nav.autoFillBackground());
    // The shown buttons sit left to right in their fixed order.
    nav.layout()->activate();
    int x = -1;
    for (B b : nav.visibleButtons()) {
        EXPECT_GT(nav.button(b)->x(), x);
        x = nav.button(b)->x();
    }
}

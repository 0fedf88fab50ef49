// The editor panel's binding to a record set's model: controls show the model's current row and
// follow it, write through the model, and only a control holding something typed is asked for it
// before a post (a refusal stopping the post) or told to drop it at a cancel.
#include "LedgerRowsFixture.h"

#include "storage/RecordSetModel.h"
#include "storage/ui/CurrentRowMapper.h"

#include <memory>

namespace {

// A control that shows one field and records what the mapper asks of it; it holds a text when the
// test types one.
class Probe : public QObject, public CurrentRowMapper::Control {
public:
    Probe(CurrentRowMapper& mapper, const QString& field) : mapper_(mapper), field_(field)
    {
        mapper_.addControl(this, this);
        refresh();
    }
    void refresh() override { shown = mapper_.value(field_).toString(); }
    void rowLeft() override
    {
        ++left;
        refresh();
    }
    bool handIn() override
    {
        ++handedIn;
        if (!mapper_.write(field_, held))
            return false;
        type(QString());
        return true;
    }
    void dropTyped() override
    {
        ++dropped;
        type(QString());
    }
    // Types a text (a null one: nothing held any more).
    void type(const QString& text)
    {
        held = text;
        mapper_.setHolding(this, !held.isNull());
    }

    QString shown, held;
    int left = 0, handedIn = 0, dropped = 0;

private:
    CurrentRowMapper& mapper_;
    QString field_;
};

class CurrentRowMapperTest : public LedgerRowsFixture {
protected:
    void SetUp() override
    {
        open();
        model = std::make_unique<RecordSetModel>(rs());
        mapper = std::make_unique<CurrentRowMapper>(*model);
    }
    QString stored(int code)
    {
        return db
            .scalar(QStringLiteral("select HISTORICO from TITULOS where CODIGO = %1").arg(code))
            .toString();
    }

    std::unique_ptr<RecordSetModel> model;
    std::unique_ptr<CurrentRowMapper> mapper;
};

}  // namespace

TEST_F(CurrentRowMapperTest, ControlsShowTheModelsCurrentRowAndFollowIt)
{
    Probe historico(*mapper, "HISTORICO");
    Probe pago(*mapper, "VALOR_PAGO");
    EXPECT_EQ(historico.shown, "Aluguel");
    EXPECT_EQ(pago.shown, "R$ 1.234,50");  // as the grid's cell shows it

    ASSERT_TRUE(rs().moveTo(2));
    EXPECT_EQ(historico.shown, "Conta de luz");
    EXPECT_GE(historico.left, 1);
    // A value written through the model, as a grid cell writes it, is shown at once.
    ASSERT_TRUE(model->setData(model->index(2, model->columnOf("HISTORICO")), "Luz e gás"));
    EXPECT_EQ(historico.shown, "Luz e gás");
    model->revert();
    EXPECT_EQ(historico.shown, "Conta de luz");
    rs().close();
    EXPECT_EQ(historico.shown, QString());
    EXPECT_EQ(pago.shown, QString());
}

TEST_F(CurrentRowMapperTest, OnlyAControlHoldingTextIsAskedForItAndARefusalStopsThePost)
{
    Probe historico(*mapper, "HISTORICO");
    Probe pago(*mapper, "VALOR_PAGO");
    auto post = [&] {
        const bool posted = rs().post();
        commit();
        return posted;
    };

    // Nothing typed: a post does not call back into the panel.
    ASSERT_TRUE(mapper->beginEdit());
    ASSERT_TRUE(post());
    EXPECT_EQ(historico.handedIn + pago.handedIn, 0);

    // Typed and not yet written: the post takes it along, wherever the focus is.
    historico.type("Aluguel de março");
    ASSERT_TRUE(mapper->beginEdit());
    ASSERT_TRUE(post());
    EXPECT_EQ(historico.handedIn, 1);
    EXPECT_EQ(pago.handedIn, 0);
    EXPECT_EQ(stored(1), "Aluguel de março");

    // A text the field refuses is told once, where it was handed in, and stops the post.
    pago.type("muito");
    ASSERT_TRUE(mapper->beginEdit());
    EXPECT_FALSE(rs().post());
    EXPECT_EQ(prompter.errors.size(), 1);
    EXPECT_EQ(rs().state(), RecordSet::State::Edit);
    // The cancel has it dropped; nothing is held afterwards.
    rs().cancel();
    EXPECT_EQ(pago.dropped, 1);
    EXPECT_EQ(historico.dropped, 0);
    ASSERT_TRUE(mapper->beginEdit());
    ASSERT_TRUE(post());
    EXPECT_EQ(pago.handedIn, 1);
    EXPECT_EQ(prompter.errors.size(), 1);

    // A control that goes while holding text is forgotten.
    {
        Probe gone(*mapper, "HISTORICO");
        gone.type("Perdido");
    }
    ASSERT_TRUE(mapper->beginEdit());
    ASSERT_TRUE(post());
    EXPECT_EQ(stored(1), "Aluguel de março");
}

// A control writing into an empty record set begins its first row, as the navigator's "Novo"
// would.
TEST_F(CurrentRowMapperTest, WritingIntoAnEmptyRecordSetBeginsItsFirstRow)
{
    db.exec({"delete from TITULOS"});
    rs().reopen();
    ASSERT_EQ(rs().recordCount(), 0);
    Probe historico(*mapper, "HISTORICO");
    EXPECT_FALSE(mapper->onRow());
    ASSERT_TRUE(mapper->write("HISTORICO", "Primeiro"));
    EXPECT_EQ(rs().state(), RecordSet::State::Insert);
    EXPECT_EQ(historico.shown, "Primeiro");
    rs().cancel();
}

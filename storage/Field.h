#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

class RecordSet;

// A choice made in a lookup list: the key of the chosen row itself, so that two rows showing the
// same name are still told apart. Set on a lookup field, it sets the key field.
struct LookupChoice {
    QVariant key;
};
Q_DECLARE_METATYPE(LookupChoice)

// One field object of a record set, named after the record set and the column
// (`IbLancamentosVALOR_PAGO`). Data fields hold a column of the select; lookup fields show a
// column of another record set's matching row; calculated fields are filled by the record set's
// calculation handler.
class Field {
public:
    enum class Kind { Data, Lookup, Calculated };
    enum class Type { Integer, SmallInt, Float, Date, FixedText, Text };

    Field(RecordSet& owner, const QString& name, Kind kind, Type type, int size = 0);

    RecordSet& owner() const { return owner_; }
    const QString& name() const { return name_; }
    // The field object's own name: record set name followed by the field name.
    QString objectName() const;
    Kind kind() const { return kind_; }
    Type type() const { return type_; }
    int size() const { return size_; }
    bool isNumeric() const
    {
        return type_ == Type::Integer || type_ == Type::SmallInt || type_ == Type::Float;
    }

    // Caption of grid columns and spreadsheet headings; the field name where none is given.
    QString displayLabel() const { return label_.isEmpty() ? name_ : label_; }
    Field& setDisplayLabel(const QString& label)
    {
        label_ = label;
        return *this;
    }
    bool currency() const { return currency_; }
    Field& setCurrency(bool on = true)
    {
        currency_ = on;
        return *this;
    }
    bool required() const { return required_; }
    Field& setRequired(bool on = true)
    {
        required_ = on;
        return *this;
    }
    bool visible() const { return visible_; }
    Field& setVisible(bool on)
    {
        visible_ = on;
        return *this;
    }
    bool readOnly() const { return readOnly_ || kind_ == Kind::Lookup; }
    Field& setReadOnly(bool on)
    {
        readOnly_ = on;
        return *this;
    }
    // Display format for numbers: "0000" pads with zeros to four digits.
    const QString& displayFormat() const { return displayFormat_; }
    Field& setDisplayFormat(const QString& format)
    {
        displayFormat_ = format;
        return *this;
    }

    // Lookup definition: this record set's `keyField` matched against `lookupKey` of
    // `lookupSet`, giving `lookupResult`. A cached lookup reads the pairs once when the owner
    // opens; an uncached one looks at the lookup record set's rows as they are now.
    Field& setLookup(const QString& keyField, RecordSet* lookupSet, const QString& lookupKey,
                     const QString& lookupResult, bool cached);
    const QString& keyFieldName() const { return keyField_; }
    RecordSet* lookupSet() const { return lookupSet_; }
    const QString& lookupKeyName() const { return lookupKey_; }
    const QString& lookupResultName() const { return lookupResult_; }
    bool lookupCached() const { return lookupCached_; }
    // The question asked before a name typed into a chooser of this lookup, matching no row of
    // the lookup record set, is added to it as a new row (`%1` stands for the name); empty when
    // typed names are never added.
    const QString& newRowQuestion() const { return newRowQuestion_; }
    Field& setNewRowQuestion(const QString& question)
    {
        newRowQuestion_ = question;
        return *this;
    }

    // Value in the current row (or the row being calculated).
    QVariant value() const;
    // The value as read from the database: while the row is being edited, the value before the
    // edit; null in a new row; otherwise the current value.
    QVariant oldValue() const;
    bool isNull() const;
    QString asString() const;
    double asFloat() const;
    int asInteger() const;
    QDate asDate() const;
    // The text a grid cell or an edit shows.
    QString displayText() const;

    // Sets the value in the current row, which must be in edit or insert state (a calculated
    // field may be set only by the calculation handler). The validation handler runs first and
    // may throw Abort to refuse the value; the change handler runs after. An amount beyond the
    // largest one kept exactly is refused with a Refusal carrying the notice for the user.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }

    std::function<void(Field&, const QVariant& newValue)> onValidate;
    std::function<void(Field&)> onChange;

    // Converts a raw value to this field's type (texts trimmed of the engine's padding).
    QVariant normalise(const QVariant& raw) const;
    QString formatValue(const QVariant& value) const;

private:
    friend class RecordSet;
    RecordSet& owner_;
    QString name_;
    Kind kind_;
    Type type_;
    int size_;
    QString label_;
    bool currency_ = false;
    bool required_ = false;
    bool visible_ = true;
    bool readOnly_ = false;
    QString displayFormat_;
    QString keyField_;
    RecordSet* lookupSet_ = nullptr;
    QString lookupKey_;
    QString lookupResult_;
    bool lookupCached_ = false;
    QString newRowQuestion_;
    int slot_ = -1;  // index in the row's values (data fields) or in the calculated scratch row
};

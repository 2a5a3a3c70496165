/*
 * Checks how typed amounts are read and stored, using data tables of locale, typed text and
 * expected outcome. Plain numbers come back exactly as typed, sums come back with two decimals,
 * and each refusal has its own AmountCheck value with a distinct notice. AmountCharAccepted is the
 * per-key filter: it is given the key, where it is inserted, the current text and whether the
 * locale writes a decimal comma. The last test sends keys through that filter one at a time and
 * then works out what was kept, so the filter and WorkOutAmount must agree.
 */
#include "bookkeeping/logic/AmountExpression.h"

#include <QTest>

// Needed so AmountCheck can be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(AmountCheck)

class TestAmountExpression : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void workOut_data();
    void workOut();
    void noticesNameTheFault();
    void charactersAccepted_data();
    void charactersAccepted();
    void typedCharByCharWorksOut_data();
    void typedCharByCharWorksOut();
};

void TestAmountExpression::workOut_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<AmountCheck>("check");
    QTest::addColumn<QString>("stored");
    const auto ok = AmountCheck::WorkedOut;
    const auto kept = AmountCheck::AsTyped;
    // Plain C strings let the table below be written as one aggregate list. They are converted to
    // QString in the loop after it.
    struct Row
    {
        const char *name, *locale, *typed;
        AmountCheck check;
        const char *stored;
    };
    // "half a cent rounds up exactly" expects 2.68 from 2.675*1, which binary doubles would round
    // down, so the arithmetic must be decimal. "overflow by a step" has a first product of
    // 99999999*999999 ≈ 1.0e14, above the 9999999999999.99 limit, even though the later /1000000
    // would bring it back near 1.0e8. Each step is therefore checked, not only the end. The long
    // chain of prime divisors is refused as TooLarge rather than rounded.
    const Row rows[] = {
        // Plain amounts stay exactly as typed, as they always did.
        {"empty", "C", "", kept, ""},
        {"integer", "C", "12", kept, "12"},
        {"decimal", "C", "12.5", kept, "12.5"},
        {"trailing point", "C", "12.", kept, "12."},
        {"leading zeros", "C", "007", kept, "007"},
        {"plain under de_DE", "de_DE", "12.5", kept, "12.5"},
        // Sums.
        {"precedence", "C", "12.5+3*2", ok, "18.50"},
        {"precedence, left to right", "C", "10-2-3", ok, "5.00"},
        {"division", "C", "100/3", ok, "33.33"},
        {"division rounds up at half a cent", "C", "2/3", ok, "0.67"},
        {"division, left to right", "C", "100/5/2", ok, "10.00"},
        {"exact decimals, no binary drift", "C", "0.1+0.2", ok, "0.30"},
        {"half a cent rounds up exactly", "C", "2.675*1", ok, "2.68"},
        {"half a cent from a division", "C", "0.125/1", ok, "0.13"},
        {"brackets", "C", "(1+2)*3", ok, "9.00"},
        {"nested brackets", "C", "((2))*(3+(4-1))", ok, "12.00"},
        {"spaces", "C", " 12.5 + 3 * 2 ", ok, "18.50"},
        {"blank only around a plain number", "C", " 12 ", ok, "12.00"},
        {"below zero on the way, not at the end", "C", "1-5+10", ok, "6.00"},
        {"zero", "C", "3-3", ok, "0.00"},
        {"trailing point inside a sum", "C", "12.+1", ok, "13.00"},
        {"at the limit", "C", "9999999999999.99+0", ok, "9999999999999.99"},
        // The locale's decimal comma, stored with a point.
        {"1,5 under de_DE", "de_DE", "1,5", ok, "1.50"},
        {"comma sum under de_DE", "de_DE", "1,5+2,25", ok, "3.75"},
        {"point still a point under de_DE", "de_DE", "1.5*2", ok, "3.00"},
        {"1,5 under fr_FR", "fr_FR", "1,5", ok, "1.50"},
        {"1,5 under en_US", "en_US", "1,5", AmountCheck::NotAnAmount, ""},
        {"1,5 under zh_CN", "zh_CN", "1,5", AmountCheck::NotAnAmount, ""},
        {"two separators in one number", "de_DE", "1,5.2", AmountCheck::NotAnAmount, ""},
        // Refused.
        {"12abc", "C", "12abc", AmountCheck::NotAnAmount, ""},
        {"letters in a sum", "C", "12+abc", AmountCheck::NotAnAmount, ""},
        {"operator at the end", "C", "12+", AmountCheck::NotAnAmount, ""},
        {"two operators", "C", "12+*3", AmountCheck::NotAnAmount, ""},
        {"leading operator", "C", "+12", AmountCheck::NotAnAmount, ""},
        {"unary minus", "C", "-12", AmountCheck::NotAnAmount, ""},
        {"point first", "C", ".5+1", AmountCheck::NotAnAmount, ""},
        {"two points", "C", "1.2.3+1", AmountCheck::NotAnAmount, ""},
        {"numbers side by side", "C", "1 2+3", AmountCheck::NotAnAmount, ""},
        {"open bracket", "C", "(1+2", AmountCheck::NotAnAmount, ""},
        {"closing bracket alone", "C", "1+2)", AmountCheck::NotAnAmount, ""},
        {"empty brackets", "C", "()", AmountCheck::NotAnAmount, ""},
        {"blanks only", "C", "   ", AmountCheck::NotAnAmount, ""},
        {"fullwidth digits", "C", "１２+1", AmountCheck::NotAnAmount, ""},
        {"division by zero", "C", "5/0", AmountCheck::DivisionByZero, ""},
        {"division by a zero sum", "C", "5/(2-2)", AmountCheck::DivisionByZero, ""},
        {"division by zero written 0.00", "C", "5/0.00", AmountCheck::DivisionByZero, ""},
        {"below zero", "C", "5-10", AmountCheck::BelowZero, ""},
        {"overflow of a product", "C", "99999999999*99999999999", AmountCheck::TooLarge, ""},
        {"overflow by a step, back under later", "C", "99999999*999999/1000000",
         AmountCheck::TooLarge, ""},
        {"overflow of a literal", "C", "123456789012345678901234567890123456789+1",
         AmountCheck::TooLarge, ""},
        {"just above the limit", "C", "9999999999999.99+0.01", AmountCheck::TooLarge, ""},
        {"fraction finer than can be kept", "C",
         "1/3/7/11/13/17/19/23/29/31/37/41/43/47/53/59/61/67/71/73/79/83/89/97",
         AmountCheck::TooLarge, ""},
    };
    // Locale and stored text are ASCII and go through Latin-1. Typed text goes through UTF-8
    // because one row holds fullwidth digits.
    for (const Row &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.locale) << QString::fromUtf8(r.typed)
                              << r.check << QString::fromLatin1(r.stored);
    // A 5000-deep bracket nest is refused, while the next row shows that 64 levels still work out.
    QTest::newRow("a wall of brackets") << "C" << QString(5000, u'(') + u"1" + QString(5000, u')')
                                        << AmountCheck::NotAnAmount << "";
    QTest::newRow("brackets nested as deep as allowed")
        << "C" << QString(64, u'(') + u"1+1" + QString(64, u')') << AmountCheck::WorkedOut
        << "2.00";
}

void TestAmountExpression::workOut()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(AmountCheck, check);
    QFETCH(QString, stored);
    // QLocale("C") gives the C locale, which writes a decimal point; de_DE and fr_FR write a
    // comma.
    const AmountOutcome outcome = WorkOutAmount(typed, QLocale(locale));
    QCOMPARE(outcome.check, check);
    QCOMPARE(outcome.text, stored);
    // Usable() must be true for exactly the two accepted checks, AsTyped and WorkedOut, and false
    // for every refusal.
    QCOMPARE(outcome.Usable(), check == AmountCheck::AsTyped || check == AmountCheck::WorkedOut);
}

void TestAmountExpression::noticesNameTheFault()
{
    // Usable outcomes show no notice.
    QVERIFY(AmountNotice(AmountCheck::AsTyped).isEmpty());
    QVERIFY(AmountNotice(AmountCheck::WorkedOut).isEmpty());
    const QStringList notices = {
        AmountNotice(AmountCheck::NotAnAmount), AmountNotice(AmountCheck::DivisionByZero),
        AmountNotice(AmountCheck::TooLarge), AmountNotice(AmountCheck::BelowZero)};
    for (const QString &n : notices)
        QVERIFY(!n.isEmpty());
    // Putting the four notices into a set and comparing sizes proves that no two refusals share a
    // text.
    QCOMPARE(QSet<QString>(notices.begin(), notices.end()).size(), notices.size());
    // The NotAnAmount notice shows a sample sum, and the DivisionByZero notice names zero.
    QVERIFY(notices[0].contains(QStringLiteral("12.5+3*2")));
    QVERIFY(notices[1].contains(QStringLiteral("零")));
}

void TestAmountExpression::charactersAccepted_data()
{
    QTest::addColumn<QString>("ch");
    // Where the key goes into `text`: 0 is before everything, text.size() is at the end.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    // Whether the locale writes a decimal comma. A comma is refused whenever this is false.
    QTest::addColumn<bool>("comma");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digit") << "7" << 0 << "" << false << true;
    QTest::newRow("letter") << "a" << 1 << "1" << false << false;
    for (const char *op : {"+", "-", "*", "/", "(", ")", " "})
        QTest::addRow("operator %s", op) << op << 1 << "1" << false << true;
    QTest::newRow("point first") << "." << 0 << "" << false << false;
    QTest::newRow("point after a digit") << "." << 2 << "12" << false << true;
    QTest::newRow("point inside a number") << "." << 1 << "12" << false << true;
    QTest::newRow("second point in a number") << "." << 4 << "12.5" << false << false;
    // Inserting a point at 1 in "12.5" would make "1.2.5", so it is refused even though it comes
    // before the existing point.
    QTest::newRow("second point before the first") << "." << 1 << "12.5" << false << false;
    QTest::newRow("point in the next number") << "." << 6 << "12.5+3" << false << true;
    QTest::newRow("point after an operator") << "." << 5 << "12.5+" << false << false;
    // A point may not start a number, so it is refused after a blank or an operator just as at
    // position 0.
    QTest::newRow("point after a blank") << "." << 3 << "12 " << false << false;
    QTest::newRow("comma where the locale has a point") << "," << 1 << "1" << false << false;
    QTest::newRow("comma where the locale has a comma") << "," << 1 << "1" << true << true;
    QTest::newRow("comma after a point") << "," << 3 << "1.5" << true << false;
    QTest::newRow("point after a comma") << "." << 3 << "1,5" << true << false;
    QTest::newRow("fullwidth digit") << "１" << 0 << "" << false << false;
    QTest::newRow("multiplication sign") << "×" << 1 << "1" << false << false;
}

void TestAmountExpression::charactersAccepted()
{
    QFETCH(QString, ch);
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(bool, comma);
    QFETCH(bool, accepted);
    // Only the first UTF-16 unit of `ch` is passed. Every key in the table fits in one unit, the
    // fullwidth digit included.
    QCOMPARE(AmountCharAccepted(ch.at(0).unicode(), position, text, comma), accepted);
}

// What the field lets through, typed key by key, is what the sum reads.
void TestAmountExpression::typedCharByCharWorksOut_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("sum") << "C"
                         << "12.5+3*2"
                         << "12.5+3*2"
                         << "18.50";
    QTest::newRow("stray points dropped") << "C"
                                          << ".12..5+.3"
                                          << "12.5+3"
                                          << "15.50";
    QTest::newRow("comma dropped under C") << "C"
                                           << "1,5"
                                           << "15"
                                           << "15";
    QTest::newRow("comma kept under de_DE") << "de_DE"
                                            << "1,5"
                                            << "1,5"
                                            << "1.50";
    QTest::newRow("letters dropped") << "C"
                                     << "1a0b/4"
                                     << "10/4"
                                     << "2.50";
}

void TestAmountExpression::typedCharByCharWorksOut()
{
    QFETCH(QString, locale);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    const QLocale l(locale);
    QString typed;
    // Each key is offered at the end of what has been kept so far and kept only if accepted. For
    // ".12..5+.3" the leading point, the second point and the point after "+" are dropped, leaving
    // "12.5+3", which works out as 15.50.
    for (const QChar c : keys)
        if (AmountCharAccepted(c.unicode(), int(typed.size()), typed, WritesDecimalComma(l)))
            typed += c;
    QCOMPARE(typed, text);
    // Under C, "1,5" loses its comma and becomes the plain "15", which is stored as typed rather
    // than as "15.00".
    QCOMPARE(WorkOutAmount(typed, l).text, stored);
}

// No QApplication is created, so these functions must work without one.
QTEST_APPLESS_MAIN(TestAmountExpression)
#include "tst_amount_expression.moc"

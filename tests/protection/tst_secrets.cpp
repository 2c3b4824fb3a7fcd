// Secret data sealed with authenticated encryption, under the key setting
// while no password is set and under the password's key once one is; the
// password stored as a hash; a password change seals every secret anew in
// one transaction; the old program's forms are still read and nobody is
// locked out; neither a secret nor the password is ever in the file.
#include "legacyforms.h"

#include "catalogue.h"
#include "subjectrows.h"

#include "protection/cipher.h"
#include "protection/password.h"
#include "protection/secretdata.h"
#include "protection/secretkeys.h"
#include "store/datamodule.h"
#include "store/dberror.h"

#include <QFile>
#include <QtTest>

using namespace qvo;

namespace {

// The password window as the user answers it: typed texts in turn, a null
// text for "Terminate".
class TypedPasswords : public PasswordPrompt {
 public:
  QStringList answers;
  int asked = 0;
  std::optional<QString> askPassword() override {
    ++asked;
    if (answers.isEmpty()) return std::nullopt;
    const QString a = answers.takeFirst();
    if (a.isNull()) return std::nullopt;
    return a;
  }
};

const QString kSecret = QStringLiteral("IBAN FR76 3000 6000 0112 3456 7890 189\nCode coffre : 4471-Ω");
const QString kSecond = QStringLiteral("Locker combination 31-07-59");
const QString kPassword = QStringLiteral("Sésame ouvre-toi 42");
const QString kUnreadable = QStringLiteral("<unreadable>");

QString opened(const QString& stored) { return OpenSecretData(stored).value_or(kUnreadable); }

}  // namespace

class SecretsTest : public QObject {
  Q_OBJECT

  test::OpenCatalogue db_;
  TypedPasswords prompt_;
  int terminated_ = 0;

  Connection& connection() { return db_.data->ADOConnection1; }
  QString stored(qint64 id) {
    return test::value(connection(), QStringLiteral("select secret_data from qvo_data where id=:p1"), {id}).toString();
  }
  QString storedPassword() {
    return test::value(connection(), QStringLiteral("select qvo_password from config")).toString();
  }
  void setStoredPassword(const QString& text) {
    test::execute(connection(), QStringLiteral("update config set qvo_password=:p1"), {text});
  }
  qint64 subjectWith(const QString& storedSecret) {
    return test::insertSubject(connection(), {{"secret_data", storedSecret}});
  }
  // The catalogue file's bytes, with the connection closed.
  QByteArray fileBytes() {
    db_.data->Disconnect();
    QFile f(db_.catalogue->file());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = f.readAll();
    db_.data->Connect(ConnectionSettings{db_.catalogue->file(), {}});
    return bytes;
  }
  static bool holds(const QByteArray& bytes, const QString& text) {
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes.contains(text.toUtf8()) || bytes.contains(utf16) || bytes.contains(text.toLatin1());
  }

 private slots:
  void init() {
    forgetPasswordKey();
    db_.open();
    test::insertReferenceRows(connection());
    prompt_.answers.clear();
    prompt_.asked = 0;
    terminated_ = 0;
    setPasswordPrompt(&prompt_);
    setPasswordTerminateHandler([this] { ++terminated_; });
  }
  void cleanup() {
    setPasswordPrompt(nullptr);
    setPasswordTerminateHandler({});
    db_.close();
    forgetPasswordKey();
  }

  void withoutPasswordSecretsAreSealedUnderTheKeySetting() {
    const QString sealed = SealSecretData(kSecret);
    QVERIFY(sealed.startsWith(QStringLiteral("qsd1:k:")));
    QVERIFY(!sealed.contains(QStringLiteral("IBAN")));
    QCOMPARE(opened(sealed), kSecret);
    // A fresh nonce each time: the same secret never gives the same text.
    QVERIFY(SealSecretData(kSecret) != sealed);
    QCOMPARE(SealSecretData(QString()), QString());
    QCOMPARE(opened(QString()), QString());
    QCOMPARE(prompt_.asked, 0);
  }

  void damagedOrRelabelledTextsAreNotRead() {
    const QString sealed = SealSecretData(kSecret);
    QString flipped = sealed;
    const qsizetype at = flipped.size() - 5;
    flipped[at] = flipped[at] == u'A' ? u'B' : u'A';
    QCOMPARE(opened(flipped), kUnreadable);
    QCOMPARE(opened(sealed.left(20)), kUnreadable);
    QCOMPARE(opened(QStringLiteral("qsd1:k:!!not base64!!")), kUnreadable);
    // The key's letter is sealed with the text: relabelled, it does not open.
    QString relabelled = sealed;
    relabelled[5] = u'p';
    setStoredPassword(hashPassword(kPassword));
    rememberPasswordKey(storedPassword(), passwordKey(kPassword, storedPassword()));
    QCOMPARE(opened(relabelled), kUnreadable);
  }

  // The letter is all that says which key a text needs: a caller that holds
  // one key for both (the setting's, while no password was ever set) must
  // not open a text whose letter was changed, nor its reverse.
  void aRelabelledTextDoesNotOpenWithTheSameKeyGivenAsBoth() {
    const KeyBytes setting = settingKey();
    const QString underSetting = sealSecretWith(kSecret, SecretKeyKind::Setting, setting);
    const QString underPassword = sealSecretWith(kSecret, SecretKeyKind::Password, setting);
    // Each opens under its own letter with that key given as both.
    QCOMPARE(openSecretWith(underSetting, &setting, &setting).value_or(kUnreadable), kSecret);
    QCOMPARE(openSecretWith(underPassword, &setting, &setting).value_or(kUnreadable), kSecret);
    QString toPassword = underSetting;
    toPassword[5] = u'p';
    QVERIFY(secretKeyKind(toPassword) == SecretKeyKind::Password);
    QCOMPARE(openSecretWith(toPassword, &setting, &setting).value_or(kUnreadable), kUnreadable);
    QString toSetting = underPassword;
    toSetting[5] = u'k';
    QVERIFY(secretKeyKind(toSetting) == SecretKeyKind::Setting);
    QCOMPARE(openSecretWith(toSetting, &setting, &setting).value_or(kUnreadable), kUnreadable);
  }

  void theRowIsNotBound() {
    // A subject copied with its stored secret reads the same.
    const qint64 first = subjectWith(SealSecretData(kSecret));
    const qint64 copy = subjectWith(stored(first));
    QCOMPARE(opened(stored(copy)), kSecret);
  }

  void passwordIsStoredAsAHash() {
    QVERIFY(StorePassword(QString(), kPassword));
    const QString hash = storedPassword();
    QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!hash.contains(kPassword));
    QVERIFY(CheckPassword(kPassword));
    QVERIFY(!CheckPassword(kPassword.toLower()));  // letter case counts
    QVERIFY(!CheckPassword(QString()));
  }

  void settingAChangingAndRemovingThePasswordSealsEverySecretAnew() {
    const qint64 a = subjectWith(SealSecretData(kSecret));
    const qint64 b = subjectWith(SealSecretData(kSecond));
    const qint64 none = subjectWith(QString());
    // Set: every secret under the password's key.
    QVERIFY(StorePassword(QString(), kPassword));
    QVERIFY(stored(a).startsWith(QStringLiteral("qsd1:p:")));
    QVERIFY(stored(b).startsWith(QStringLiteral("qsd1:p:")));
    QCOMPARE(stored(none), QString());
    QCOMPARE(opened(stored(a)), kSecret);
    const QString underFirst = stored(a);
    // Changed: sealed again under the new password's key; the old key no
    // longer opens them.
    const KeyBytes oldKey = passwordKey(kPassword, storedPassword());
    QVERIFY(StorePassword(kPassword, QStringLiteral("second")));
    QVERIFY(stored(a) != underFirst);
    QVERIFY(!openSecretWith(stored(a), nullptr, &oldKey));
    QCOMPARE(opened(stored(a)), kSecret);
    QCOMPARE(opened(stored(b)), kSecond);
    // A new run knows no key until the password is given.
    forgetPasswordKey();
    prompt_.answers = {QStringLiteral("second")};
    QCOMPARE(opened(stored(b)), kSecond);
    QCOMPARE(prompt_.asked, 1);
    // Removed: back under the key setting.
    QVERIFY(StorePassword(QStringLiteral("second"), QString()));
    QCOMPARE(storedPassword(), QString());
    QVERIFY(stored(a).startsWith(QStringLiteral("qsd1:k:")));
    QCOMPARE(opened(stored(a)), kSecret);
    QCOMPARE(opened(stored(b)), kSecond);
  }

  void aWrongCurrentPasswordChangesNothing() {
    const qint64 a = subjectWith(SealSecretData(kSecret));
    QVERIFY(StorePassword(QString(), kPassword));
    const QString hash = storedPassword();
    const QString secret = stored(a);
    QVERIFY(!StorePassword(QStringLiteral("not it"), QStringLiteral("mine now")));
    QCOMPARE(storedPassword(), hash);
    QCOMPARE(stored(a), secret);
    // With no password set, the current password must be left empty.
    QVERIFY(StorePassword(kPassword, QString()));
    QVERIFY(!StorePassword(QStringLiteral("anything"), kPassword));
    QCOMPARE(storedPassword(), QString());
  }

  void aFailureHalfWayLeavesEverythingAsItWas() {
    QVERIFY(StorePassword(QString(), kPassword));
    const qint64 a = subjectWith(SealSecretData(kSecret));
    const qint64 b = subjectWith(SealSecretData(kSecond));
    const qint64 c = subjectWith(SealSecretData(QStringLiteral("third")));
    const QString hash = storedPassword();
    const QStringList before{stored(a), stored(b), stored(c)};
    // The catalogue refuses the second subject's new secret.
    test::execute(connection(),
                  QStringLiteral("create trigger refuse_second before update of secret_data on qvo_data "
                                 "when new.id = %1 begin select raise(abort, 'write refused'); end;")
                      .arg(b));
    QVERIFY_THROWS_EXCEPTION(DbError, (void)StorePassword(kPassword, QStringLiteral("new one")));
    QCOMPARE(storedPassword(), hash);
    QCOMPARE((QStringList{stored(a), stored(b), stored(c)}), before);
    // Still read with the old password, in this run and the next.
    QCOMPARE(opened(stored(a)), kSecret);
    forgetPasswordKey();
    prompt_.answers = {kPassword};
    QCOMPARE(opened(stored(b)), kSecond);
    QVERIFY(CheckPassword(kPassword));
    QVERIFY(!CheckPassword(QStringLiteral("new one")));
  }

  void anUnreadableSecretIsKeptAsItIs() {
    const qint64 good = subjectWith(SealSecretData(kSecret));
    const qint64 broken = subjectWith(QStringLiteral("qsd1:k:AAAA"));
    QVERIFY(StorePassword(QString(), kPassword));
    QCOMPARE(stored(broken), QStringLiteral("qsd1:k:AAAA"));
    QCOMPARE(opened(stored(good)), kSecret);
  }

  void askPasswordRemembersTheKeyOnlyForTheRightPassword() {
    QVERIFY(StorePassword(QString(), kPassword));
    const QString sealed = SealSecretData(kSecret);
    forgetPasswordKey();
    prompt_.answers = {QStringLiteral("wrong")};
    QCOMPARE(AskPasswordAnswer(), PasswordAnswer::Wrong);
    QCOMPARE(rememberedPasswordKey(storedPassword()), nullptr);
    // A wrong password refuses to open, silently; nothing is changed.
    prompt_.answers = {QStringLiteral("wrong again")};
    QCOMPARE(opened(sealed), kUnreadable);
    // Sealing without the password stores nothing.
    prompt_.answers = {QStringLiteral("still wrong")};
    QVERIFY_THROWS_EXCEPTION(SecretDataLocked, SealSecretData(kSecond));
    prompt_.answers = {QString()};
    QCOMPARE(AskPasswordAnswer(), PasswordAnswer::Terminated);
    QCOMPARE(terminated_, 1);
    prompt_.answers = {kPassword};
    QCOMPARE(AskPasswordAnswer(), PasswordAnswer::Right);
    QVERIFY(rememberedPasswordKey(storedPassword()) != nullptr);
    QCOMPARE(opened(sealed), kSecret);
    // Once given, the run does not ask again.
    const int asked = prompt_.asked;
    QVERIFY(SealSecretData(kSecond).startsWith(QStringLiteral("qsd1:p:")));
    QCOMPARE(prompt_.asked, asked);
  }

  void theOldProgramsPasswordIsAcceptedAndStoredAsAHash() {
    const QString legacyPassword = QStringLiteral("Olé 2009");
    const QString legacySecret = QStringLiteral("Coffre : 12€, code «7781»");
    setStoredPassword(test::oldProgramCipher(test::cp1252Bytes(legacyPassword)));
    const qint64 a = subjectWith(test::oldProgramCipher(test::cp1252Bytes(legacySecret)));
    const qint64 b = subjectWith(test::oldProgramCipher(test::cp1252Bytes(QStringLiteral("¯ starts with NUL"))));
    QCOMPARE(stored(b).at(0), QChar(0));  // the old form holds a NUL; the catalogue keeps it
    QVERIFY(isLegacySecret(stored(a)));
    // Before the password is given, the old forms are read as they are.
    QCOMPARE(opened(stored(a)), legacySecret);
    // A wrong password changes nothing.
    const QString legacyStored = storedPassword();
    prompt_.answers = {QStringLiteral("olé 2009")};
    QVERIFY(!AskPassword());
    QCOMPARE(storedPassword(), legacyStored);
    // The right one is accepted, then stored as a hash with every secret
    // sealed under its key.
    prompt_.answers = {legacyPassword};
    QVERIFY(AskPassword());
    QVERIFY(isPasswordHash(storedPassword()));
    QVERIFY(CheckPassword(legacyPassword));
    QVERIFY(stored(a).startsWith(QStringLiteral("qsd1:p:")));
    QCOMPARE(opened(stored(a)), legacySecret);
    QCOMPARE(opened(stored(b)), QStringLiteral("¯ starts with NUL"));
    // The next run asks the same password and reads the same secrets.
    forgetPasswordKey();
    prompt_.answers = {legacyPassword};
    QVERIFY(AskPassword());
    QCOMPARE(opened(stored(a)), legacySecret);
  }

  void theFileHoldsNeitherASecretNorThePassword() {
    // An old catalogue's forms: once the password is given, not even their
    // weak cipher stays behind in the file's free space.
    const QString legacyPassword = QStringLiteral("Olé 2009");
    setStoredPassword(test::oldProgramCipher(test::cp1252Bytes(legacyPassword)));
    const QString legacyStored = test::oldProgramCipher(test::cp1252Bytes(kSecond));
    subjectWith(QString());  // a neighbour on the page: the old form's place is not simply written over
    subjectWith(legacyStored);
    subjectWith(QString());
    QVERIFY(holds(fileBytes(), legacyStored.left(12)));  // the check sees the old form while it is there
    prompt_.answers = {legacyPassword};
    QVERIFY(AskPassword());
    QByteArray bytes = fileBytes();
    for (const QString& text : {kSecond, legacyPassword, legacyStored.left(12),
                                test::oldProgramCipher(test::cp1252Bytes(legacyPassword))})
      QVERIFY2(!holds(bytes, text), qPrintable(QStringLiteral("found in the file: ") + text.left(4)));
    // New secrets and a new password.
    subjectWith(SealSecretData(kSecret));
    QVERIFY(StorePassword(legacyPassword, kPassword));
    bytes = fileBytes();
    for (const QString& text : {kSecret, kSecond, kPassword, legacyPassword, QStringLiteral("IBAN FR76")})
      QVERIFY2(!holds(bytes, text), qPrintable(QStringLiteral("found in the file: ") + text.left(4)));
  }
};

QTEST_GUILESS_MAIN(SecretsTest)
#include "tst_secrets.moc"

// The window run-time through the scripted screen: input bound through
// pictures, refused input, security locks, message boxes, threads of one
// session, unattended sessions and unknown procedures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fixtures/session_fixture.h"
#include "platform/classlib/window_manager.h"
#include "platform/runtime/dates.h"

namespace koru {
namespace {

// The test owns these fields and the form only refers to them, so their values outlast a closed
// window and can be read or changed between two runs of the form.
struct Locals : FieldGroup {
  Locals() : FieldGroup("LOC") {}
  RealField AMOUNT{this, "AMOUNT"};
  DateField DAY{this, "DAY"};
  CStringField NOTE{this, "NOTE", 31};
};

// A small form: an amount, a date, a button that asks a question, a hidden
// and a disabled button, OK and Cancel.
class SampleForm : public WindowManager {
 public:
  // Both references must outlive the form, which runs on a thread of the session and writes
  // through them until its window ends.
  SampleForm(ThreadContext& thread, Locals& locals, std::vector<std::string>& trace)
      : WindowManager(thread, "Formulario de prueba"), locals_(locals), trace_(trace) {}

  // The base class goes first, and any level other than benign ends the set-up before a control
  // exists. Controls get their fields and pictures before Open. The ids of OK and Cancel go to
  // OkControl and CancelControl, which tell the base class the two buttons that end the window.
  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    Window& w = window();
    Control& amount = w.Add(ControlKind::kEntry, "?LOC:AMOUNT");
    amount.use = &locals_.AMOUNT;
    // The picture is 14 places wide with two decimals, which is why 1234.5 reads back as
    // "1,234.50" (8 characters) behind 6 blanks.
    amount.picture = "@n-14.2";
    Control& day = w.Add(ControlKind::kSpin, "?LOC:DAY");
    day.use = &locals_.DAY;
    day.picture = "@d6.";
    w.Add(ControlKind::kButton, "?Ask").text = "Preguntar";
    w.Add(ControlKind::kButton, "?Hidden").SetHidden(true);
    w.Add(ControlKind::kButton, "?Disabled").SetDisabled(true);
    Control& locked = w.Add(ControlKind::kButton, "?Locked");
    // This is a lock, not a plain hide: the SetHidden(false) after Open does not bring the button
    // back, and pressing it is still refused as hidden.
    locked.LockHidden();
    OkControl = w.Add(ControlKind::kButton, "?OK").id();
    CancelControl = w.Add(ControlKind::kButton, "?Cancel").id();
    // Only keys the window has asked for get through. The tests send Alt+F12 and see it arrive,
    // while F5, which is not registered here, is refused.
    w.AddAlert(key::kAltF12);
    EnableHistory(key::kCtrl + 'H');
    w.Open();
    // The window's own logic shows the control; security keeps it hidden.
    w["?Locked"].SetHidden(false);
    return kLevelBenign;
  }

  // The label is traced before any other work, so an empty trace proves that no accepted event
  // reached the form. For ?Ask the thread stops inside Message until the box is answered, and only
  // then is the answer traced.
  int TakeAccepted() override {
    const Control* c = window().Get(field());
    trace_.push_back("accepted " + c->label());
    if (c->label() == "?Ask") {
      // The bar in the text separates lines, so the box shows two. No is the default button, and
      // Yes and No are the only answers it takes.
      MessageButton b = Message("¿Continuar?|Segunda línea", "Atencion", MessageIcon::kQuestion,
                                kButtonYes | kButtonNo, kButtonNo);
      trace_.push_back(std::string("answer ") + ButtonName(b));
    }
    return WindowManager::TakeAccepted();
  }

  // Alert keys are recorded by their numeric code, and then every event goes on to the base class,
  // so the trace changes nothing in how the window behaves.
  int TakeWindowEvent() override {
    if (event_id() == event::kAlertKey) trace_.push_back("key " + std::to_string(keycode()));
    return WindowManager::TakeWindowEvent();
  }

 private:
  Locals& locals_;
  std::vector<std::string>& trace_;
};

class WindowRuntimeTest : public testing::SessionFixture {
 protected:
  void SetUp() override {
    // The procedure runs on a session thread but works on the fixture's members through the
    // captured pointer, so the fixture must outlive that thread.
    procedures_.Register("Test:Form", [this](ThreadContext& thread, const ProcedureArgs&) {
      SampleForm form(thread, locals_, trace_);
      thread.GlobalResponse = form.Run();
      // The answer is copied into the fixture because the thread context goes away with its
      // thread, and the tests read the answer after the window has closed.
      response_ = thread.GlobalResponse;
    });
  }
  Locals locals_;
  std::vector<std::string> trace_;
  int response_ = 0;
};

// Type answers an empty string when the text is taken and a reason when it is refused, so
// EXPECT_EQ with "" means accepted and EXPECT_NE means refused.
TEST_F(WindowRuntimeTest, TypedValuesReachTheirFieldsThroughThePicture) {
  Open("Test:Form");
  ASSERT_NE(screen_->FindWindow("Formulario de prueba"), nullptr);
  EXPECT_EQ(screen_->Type("?LOC:AMOUNT", "1,234.5"), "");
  EXPECT_DOUBLE_EQ(locals_.AMOUNT, 1234.5);
  EXPECT_EQ(screen_->ValueOf("?LOC:AMOUNT"), "      1,234.50");
  EXPECT_EQ(screen_->Type("?LOC:DAY", "29.02.2024"), "");
  // DateFromParts takes month, day, year, whereas the picture reads day first: "29.02.2024"
  // becomes (2, 29, 2024). The leap day is valid here, while 31.02 further down is no date at all.
  EXPECT_EQ(locals_.DAY.value(), DateFromParts(2, 29, 2024));
  // Text that the picture cannot read is refused and the field keeps its value.
  EXPECT_NE(screen_->Type("?LOC:AMOUNT", "doce"), "");
  EXPECT_NE(screen_->Type("?LOC:DAY", "31.02.2024"), "");
  EXPECT_DOUBLE_EQ(locals_.AMOUNT, 1234.5);
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_TRUE(screen_->WindowTitles().empty());
  EXPECT_EQ(response_, response::kCompleted);
}

// The value is saved when OK ends the first form. Setting the field to 0 proves that the 5 comes
// from the history and not from the field, and the second form is a new object, so the history
// outlives the form that saved it.
TEST_F(WindowRuntimeTest, HistoryKeyBringsBackTheLastSavedValue) {
  Open("Test:Form");
  screen_->Type("?LOC:AMOUNT", "5");
  screen_->Press("?OK");
  locals_.AMOUNT = 0;
  Open("Test:Form");
  EXPECT_EQ(screen_->PressKey(key::kCtrl + 'H', "?LOC:AMOUNT"), "");
  EXPECT_DOUBLE_EQ(locals_.AMOUNT, 5);
  EXPECT_EQ(trace_.back(), "accepted ?LOC:AMOUNT");  // as if the clerk had typed it
  screen_->Press("?Cancel");
}

TEST_F(WindowRuntimeTest, HiddenDisabledAndLockedControlsTakeNoInput) {
  Open("Test:Form");
  EXPECT_EQ(screen_->Press("?Hidden"), "the control is hidden");
  EXPECT_EQ(screen_->Press("?Disabled"), "the control is disabled");
  EXPECT_EQ(screen_->Press("?Locked"), "the control is hidden");
  EXPECT_NE(screen_->Press("?NoSuchControl").find("has no control"), std::string::npos);
  EXPECT_EQ(screen_->PressKey(key::kF5), "the key is not one the window takes");
  EXPECT_TRUE(trace_.empty());  // no handler ran for any of them
  EXPECT_EQ(screen_->PressKey(key::kAltF12), "");
  // The trace holds keycode() in decimal, so 1147 is the value of kAltF12. It is the sole entry,
  // since the refused presses before it left nothing.
  EXPECT_EQ(trace_, std::vector<std::string>{"key 1147"});
  {
    // The window belongs to the form's thread, so its flag is changed under the session lock. The
    // braces release the lock before the next press.
    auto lock = session_->Lock();
    session_->OpenWindows().back()->hidden = true;
  }
  EXPECT_EQ(screen_->Press("?Ask"), "the window is hidden");  // a hidden window takes no clicks
  {
    auto lock = session_->Lock();
    // The window is shown again, because the Cancel that follows would otherwise be refused just
    // as ?Ask was.
    session_->OpenWindows().back()->hidden = false;
  }
  EXPECT_EQ(screen_->Press("?Cancel"), "");
  EXPECT_EQ(response_, response::kCancelled);
  EXPECT_EQ(screen_->Press("?OK"), "no window is open");
}

TEST_F(WindowRuntimeTest, MessageBoxesWaitForTheirAnswer) {
  Open("Test:Form");
  // Press returns although the handler has not finished: the form's thread is now waiting inside
  // Message, and the box can be inspected from here.
  EXPECT_EQ(screen_->Press("?Ask"), "");
  auto pending = screen_->PendingMessage();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->Lines(), (std::vector<std::string>{"¿Continuar?", "Segunda línea"}));
  EXPECT_EQ(pending->caption, "Atencion");
  EXPECT_EQ(pending->icon, MessageIcon::kQuestion);
  EXPECT_EQ(pending->default_button, kButtonNo);
  // An answer the box does not offer is refused and leaves the box pending, so the Yes on the next
  // line still finds it.
  EXPECT_EQ(screen_->Answer(kButtonOk), "the message has no button OK");
  EXPECT_EQ(screen_->Answer(kButtonYes), "");
  EXPECT_EQ(trace_.back(), "answer Yes");

  // An answer can also be scripted beforehand. "Continuar" is only a part of the box's text, yet
  // it matches, and the box is answered as it appears, which leaves none pending.
  screen_->ExpectMessage("Continuar", kButtonNo);
  screen_->Press("?Ask");
  EXPECT_EQ(trace_.back(), "answer No");
  EXPECT_FALSE(screen_->PendingMessage().has_value());
  screen_->Press("?Cancel");
}

TEST_F(WindowRuntimeTest, UnknownProceduresAnswerAClearMessage) {
  screen_->ExpectMessage("El procedimiento no está disponible: Vepa:NoExiste", kButtonOk);
  Open("Vepa:NoExiste");
  EXPECT_EQ(screen_->Messages().size(), 1u);
}

TEST_F(WindowRuntimeTest, TwoThreadsEachRunAWindow) {
  // These live on the test's stack and are captured by reference, so both windows are cancelled
  // and WaitIdle has to succeed before the function returns.
  Locals other;
  std::vector<std::string> other_trace;
  procedures_.Register("Test:Other", [&](ThreadContext& thread, const ProcedureArgs&) {
    SampleForm form(thread, other, other_trace);
    form.window().title = "Otro";
    form.Run();
  });
  int a = Open("Test:Form");
  int b = Open("Test:Other");
  EXPECT_NE(a, b);
  EXPECT_EQ(screen_->WindowTitles().size(), 2u);
  // The newest window takes the input; each thread keeps its own values.
  screen_->Type("?LOC:AMOUNT", "7");
  EXPECT_DOUBLE_EQ(other.AMOUNT, 7);
  EXPECT_TRUE(locals_.AMOUNT.is_null());
  // Cancel closes the newest window, "Otro", so the 8 typed next goes to the first form.
  screen_->Press("?Cancel");
  screen_->Type("?LOC:AMOUNT", "8");
  EXPECT_DOUBLE_EQ(locals_.AMOUNT, 8);
  screen_->Press("?Cancel");
  EXPECT_TRUE(session_->WaitIdle(1000));
  auto lock = session_->Lock();
  EXPECT_TRUE(session_->LiveThreads().empty());
}

// A window that refuses to close, as one that asks first and hears "No".
class StubbornWindow : public WindowManager {
 public:
  StubbornWindow(ThreadContext& thread, std::vector<std::string>& trace)
      : WindowManager(thread, "Ventana terca"), trace_(trace) {}
  int Init() override {
    int level = WindowManager::Init();
    if (level != kLevelBenign) return level;
    window().Open();
    return kLevelBenign;
  }
  // The close event is kept from the base class, which therefore does not get to end the window.
  // All other events take the usual path.
  int TakeWindowEvent() override {
    if (event_id() != event::kCloseWindow) return WindowManager::TakeWindowEvent();
    trace_.push_back("close refused");
    return kLevelNotify;
  }

 private:
  std::vector<std::string>& trace_;
};

TEST_F(WindowRuntimeTest, AnEndingSessionClosesWindowsThatRefuseToCloseOrOpenLate) {
  std::vector<std::string> stubborn_trace, late_trace;
  procedures_.Register("Test:Stubborn", [&](ThreadContext& thread, const ProcedureArgs&) {
    StubbornWindow w(thread, stubborn_trace);
    w.Run();
    stubborn_trace.push_back("ended");
  });
  // Opens its window only once the session has begun to end: nobody sends
  // it a close event.
  procedures_.Register("Test:Late", [&](ThreadContext& thread, const ProcedureArgs&) {
    // The loop waits until the session is closing. Yield lets the session's other threads run
    // meanwhile, and the short sleep keeps the wait from spinning.
    while (!thread.session().closing()) {
      thread.session().Yield(thread);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    StubbornWindow w(thread, late_trace);
    w.Run();
    late_trace.push_back("ended");
  });
  Open("Test:Stubborn");
  ASSERT_EQ(screen_->WindowTitles().size(), 1u);
  procedures_.Start(*session_, "Test:Late");
  std::promise<void> ended;
  std::future<void> done = ended.get_future();
  // The session is destroyed on a thread of its own, so that the test can wait for it with a time
  // limit instead of hanging with it.
  std::thread closer([&] {
    session_.reset();
    ended.set_value();
  });
  if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the session did not end";
    std::abort();  // its threads would keep the test from ending
  }
  closer.join();
  // The first window hears one refusal more than the late one, which matches the close event sent
  // to windows already open. Both reach "ended", so a refusal does not hold up the end of the
  // session.
  EXPECT_EQ(stubborn_trace, (std::vector<std::string>{"close refused", "close refused", "ended"}));
  EXPECT_EQ(late_trace, (std::vector<std::string>{"close refused", "ended"}));
}

TEST_F(WindowRuntimeTest, AProcedureThatThrowsEndsAloneAndTheClerkIsTold) {
  // One throws on its own thread with a window open; the other calls a
  // procedure that throws and goes on after it.
  procedures_.Register("Test:Throws", [this](ThreadContext& thread, const ProcedureArgs&) {
    SampleForm form(thread, locals_, trace_);
    // Init is called without Run, so the window is already open when the exception leaves the
    // procedure and destroys the form.
    form.Init();
    throw std::runtime_error("índice fuera de rango");
  });
  procedures_.Register("Test:Caller", [this](ThreadContext& thread, const ProcedureArgs&) {
    // Call answers false when the called procedure throws. The exception stops there, and the
    // caller goes on to open its own form.
    bool ran = thread.session().procedures()->Call(thread, "Test:Throws");
    trace_.push_back(ran ? "call answered true" : "call answered false");
    SampleForm form(thread, locals_, trace_);
    form.Run();
  });
  // An int carries no what() text, so this failure is reported as "unknown error".
  procedures_.Register("Test:ThrowsAnything", [](ThreadContext&, const ProcedureArgs&) { throw 42; });
  Open("Test:Form");
  screen_->ExpectMessage("El procedimiento terminó por un error: Test:Throws", kButtonOk);
  Open("Test:Throws");
  screen_->ExpectMessage("El procedimiento terminó por un error: Test:ThrowsAnything", kButtonOk);
  Open("Test:ThrowsAnything");
  screen_->ExpectMessage("El procedimiento terminó por un error: Test:Throws", kButtonOk);
  Open("Test:Caller");
  auto messages = screen_->Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].Lines(),
            (std::vector<std::string>{"El procedimiento terminó por un error: Test:Throws",
                                      "índice fuera de rango"}));
  EXPECT_EQ(messages[1].Lines().back(), "unknown error");
  EXPECT_EQ(trace_, std::vector<std::string>{"call answered false"});
  // The failed windows are gone; the first form and the caller's own live on.
  EXPECT_EQ(screen_->WindowTitles().size(), 2u);
  // Both forms share locals_. The 3 goes to the caller's form, the newest, and OK closes it; the 4
  // then goes to the first form and is what remains.
  EXPECT_EQ(screen_->Type("?LOC:AMOUNT", "3"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_EQ(screen_->Type("?LOC:AMOUNT", "4"), "");
  EXPECT_EQ(screen_->Press("?OK"), "");
  EXPECT_DOUBLE_EQ(locals_.AMOUNT, 4);
  ASSERT_TRUE(session_->WaitIdle(5000));
  // The log names the procedure that threw. The third line therefore says Test:Throws, although it
  // was Test:Caller that the clerk had opened.
  EXPECT_EQ(log_,
            (std::vector<std::string>{"procedure Test:Throws ended by an error: índice fuera de rango",
                                      "procedure Test:ThrowsAnything ended by an error: unknown error",
                                      "procedure Test:Throws ended by an error: índice fuera de rango"}));
}

TEST_F(WindowRuntimeTest, EndedThreadsAreJoinedAsTheyEnd) {
  procedures_.Register("Test:Quick", [](ThreadContext&, const ProcedureArgs&) {});
  Open("Test:Form");
  EXPECT_EQ(session_->ThreadCount(), 1u);
  for (int i = 0; i < 20; ++i) Open("Test:Quick");
  ASSERT_TRUE(session_->WaitIdle(5000));
  // Only the form's thread is left; the ended ones took their contexts along.
  EXPECT_EQ(session_->ThreadCount(), 1u);
  {
    auto lock = session_->Lock();
    EXPECT_EQ(session_->LiveThreads().size(), 1u);
  }
  screen_->Press("?Cancel");
  ASSERT_TRUE(session_->WaitIdle(5000));
  EXPECT_EQ(session_->ThreadCount(), 0u);
  // Numbers keep counting: a thread that ended is never confused with a new one.
  EXPECT_EQ(Open("Test:Quick"), 22);
}

// A label is found whatever the letter case of its ASCII letters; other
// characters compare exactly, and a repeated label finds its first control.
TEST(WindowLabelsTest, ALabelFindsItsFirstControlWhateverTheCase) {
  ProcedureTable procedures;
  std::vector<std::string> found;
  procedures.Register("Test:Labels", [&](ThreadContext& thread, const ProcedureArgs&) {
    Window w(thread, "Etiquetas");
    w.Add(ControlKind::kEntry, "?LOC:AÑO");
    w.Add(ControlKind::kButton, "?Button10");
    w.Add(ControlKind::kButton, "?BUTTON10");
    w.Add(ControlKind::kButton, "?Button10:2");
    // Ids count from 1 in the order of adding. "?loc:aÑo" finds 1, but "?loc:año" finds nothing
    // because ñ and Ñ are different characters. "?button10" finds 2, the first of the repeated
    // pair, "?Button10:2" finds 4, and neither the beginning of a label nor an empty label
    // matches.
    for (std::string_view label : {"?loc:aÑo", "?loc:año", "?button10", "?Button10:2", "?Button1", ""}) {
      const Control* c = w.Find(label);
      found.push_back(c ? std::to_string(c->id()) : "-");
    }
  });
  Session session(nullptr, nullptr);
  session.SetProcedures(&procedures);
  procedures.Start(session, "Test:Labels");
  ASSERT_TRUE(session.WaitIdle(5000));
  EXPECT_EQ(found, (std::vector<std::string>{"1", "-", "2", "4", "-", "-"}));
}

TEST(UnattendedSessionTest, AProcedureThatThrowsBecomesALogLine) {
  std::vector<std::string> log;
  ProcedureTable procedures;
  procedures.Register("Vepa:Falla",
                      [](ThreadContext&, const ProcedureArgs&) { throw std::out_of_range("vector::at"); });
  Session session(nullptr, nullptr);
  session.SetProcedures(&procedures);
  // The sink is set before the procedure starts, so that a failure on the new thread cannot come
  // before it.
  session.SetLogSink([&](const std::string& line) { log.push_back(line); });
  procedures.Start(session, "Vepa:Falla");
  ASSERT_TRUE(session.WaitIdle(5000));
  EXPECT_EQ(log, std::vector<std::string>{"procedure Vepa:Falla ended by an error: vector::at"});
  EXPECT_EQ(session.ThreadCount(), 0u);
}

// Without a screen nobody can answer, so Run must return by itself for the message after it to be
// reached. The two log lines in this order prove that both calls came back.
TEST(UnattendedSessionTest, AWindowOrAMessageBecomesALogLineNotAHang) {
  std::vector<std::string> log;
  ProcedureTable procedures;
  Locals locals;
  std::vector<std::string> trace;
  procedures.Register("Test:Form", [&](ThreadContext& thread, const ProcedureArgs&) {
    SampleForm form(thread, locals, trace);
    form.Run();
    MessageBoxSpec box;
    box.text = "Envio 01 ya generado - Revise";
    box.caption = "Atencion";
    thread.session().Message(thread, box);
  });
  Session session(nullptr, nullptr);
  session.SetProcedures(&procedures);
  session.SetLogSink([&](const std::string& line) { log.push_back(line); });
  procedures.Start(session, "Test:Form");
  ASSERT_TRUE(session.WaitIdle(5000));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "window opened without a screen: Formulario de prueba");
  EXPECT_EQ(log[1], "message without a screen: Atencion: Envio 01 ya generado - Revise");
}

}  // namespace
}  // namespace koru

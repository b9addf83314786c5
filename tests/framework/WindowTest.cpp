#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>

#include "tests/framework/TestWindows.h"
#include "tests/support/FakeServices.h"

namespace fw::testing {
namespace {

using ::testing::ElementsAre;

class WindowTest : public FrameworkTest {};

// Although this list sets Visible to true, the test below expects the window to stay hidden until
// Show. Width 60 and Height 20 are kept even though they are below MinWidth and MinHeight of 64.
const PropertyList kTimeWindow = {{"Placement", 2},
                                  {"Width", 60},
                                  {"Height", 20},
                                  {"MinWidth", 64},
                                  {"MinHeight", 64},
                                  {"MaxWidth", 32000},
                                  {"MaxHeight", 32000},
                                  {"Frame", 4},
                                  {"Composite", false},
                                  {"BackColor", Color{0xFFFFFF}},
                                  {"Title", "UTC"},
                                  {"Visible", true},
                                  {"FullScreen", false},
                                  {"MenuBarVisible", true},
                                  {"CloseButton", false},
                                  {"Resizeable", false},
                                  {"MaximizeButton", false},
                                  {"MinimizeButton", true},
                                  {"MacProcID", 0}};

TEST_F(WindowTest, ConstructorRaisesLayoutControlsControlOpensThenOpen) {
  auto window = NewWindow();
  // Menu.Open falls between CreateControls and Open because the contextual menu is opened while
  // the controls are created.
  EXPECT_THAT(window->log, ElementsAre("Layout", "CreateControls", "Menu.Open", "Open"));
}

TEST_F(WindowTest, IsTheImplicitWindowUntilClosedButNotWhenHidden) {
  auto window = NewWindow("Console.Console");
  // The implicit window is looked up by the window's name; Hide does not remove it, but Close
  // does, and it also leaves OpenWindows empty.
  EXPECT_EQ(GetImplicitWindow("Console.Console"), window);
  window->Show();
  window->Hide();
  EXPECT_EQ(GetImplicitWindow("Console.Console"), window);
  window->Close();
  EXPECT_EQ(GetImplicitWindow("Console.Console"), nullptr);
  EXPECT_TRUE(OpenWindows().empty());
}

TEST_F(WindowTest, AnOpenWindowStaysAliveWithoutOtherOwners) {
  // Only a weak_ptr survives the call, yet the window stays alive because the framework keeps open
  // windows itself; Close releases that last owner.
  std::weak_ptr<RecordingWindow> weak = NewWindow("AboutWindow.AboutWindow");
  EXPECT_FALSE(weak.expired());
  NotNil(weak.lock()).Close();
  EXPECT_TRUE(weak.expired());
}

TEST_F(WindowTest, PropertyListAppliesInOrderTheLastValueWinning) {
  // Width is set to 100 and then 60, and Title to "one" and then "UTC", so the later values, 60
  // and "UTC", are expected.
  auto window =
      NewWindow("W.W", {{"Width", 100}, {"Title", "one"}, {"Width", 60}, {"Title", "UTC"}});
  EXPECT_EQ(window->Width(), 60);
  EXPECT_EQ(window->Title(), "UTC");
}

TEST_F(WindowTest, TimeWindowPropertiesKeepItsSizeAndStayHiddenUntilShown) {
  auto window = NewWindow("Console.Console", kTimeWindow);
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(window->Width(), 60);
  EXPECT_EQ(window->Height(), 20);
  EXPECT_FALSE(window->HasCloseButton());
  EXPECT_FALSE(window->Resizeable());
  window->Show();
  EXPECT_TRUE(window->Visible());
  QWidget* client = detail::ClientWidget(*window);
  ASSERT_NE(client, nullptr);
  // After Show, the client widget, not the outer frame, has the 60 by 20 size.
  EXPECT_EQ(client->width(), 60);
  EXPECT_EQ(client->height(), 20);
}

TEST_F(WindowTest, MenuBarSitsAboveAClientAreaOfTheGivenSize) {
  auto bar = std::make_shared<MenuBar>();
  auto help = std::make_shared<MenuItem>();
  help->SetName("HelpMenu");
  help->SetText("Help");
  bar->Append(help);
  auto quit = std::make_shared<QuitMenuItem>();
  quit->SetName("HelpQuit");
  quit->SetText("Quit");
  help->Append(quit);
  auto window = NewWindow("Console.Console", kTimeWindow);
  window->SetMenuBar(bar);
  window->Show();
  QWidget* client = detail::ClientWidget(*window);
  EXPECT_EQ(client->size(), QSize(60, 20));
  // A positive y offset of the client inside its top-level widget shows that the menu bar takes
  // space above the client, which still keeps 60 by 20.
  EXPECT_GT(client->mapTo(client->window(), QPoint(0, 0)).y(), 0);
}

TEST_F(WindowTest, LeftAndTopAreScreenCoordinates) {
  auto window = NewWindow("Console.Console", kTimeWindow);
  window->SetTop(25);
  // 1920 minus 60 gives 1860, which puts the window against the right edge of the screen; the host
  // widget's top-left must match Left and Top exactly.
  window->SetLeft(1920 - 60);
  window->Show();
  EXPECT_EQ(window->Left(), 1860);
  EXPECT_EQ(window->Top(), 25);
  EXPECT_EQ(window->impl().host->geometry().topLeft(), QPoint(1860, 25));
}

TEST_F(WindowTest, PlacementTwoCentresOnTheMainScreenBeforeOpen) {
  auto window =
      NewWindow("AboutWindow.AboutWindow", {{"Placement", 2}, {"Width", 250}, {"Height", 329}});
  // Placement 2 centres horizontally before Open: (1920 - 250) / 2 = 835. Top is only checked to
  // be at least the screen's available top of 25.
  EXPECT_EQ(window->Left(), (1920 - 250) / 2);
  EXPECT_GE(window->Top(), 25);
}

struct ModalCase {
  const char* name;
  std::function<void(RecordingWindow&)> end;
  friend void PrintTo(const ModalCase& c, std::ostream* os) { *os << c.name; }
};

class ShowModalTest : public WindowTest, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(ShowModalTest, ReturnsOnceTheWindowIsNoLongerShown) {
  auto window = NewWindow("calwindow.calwindow");
  // The one-shot timer fires after 6000 ms of fake time and ends the modal run, by Hide or by
  // Close depending on the case. ShowModal must return after one modal loop.
  window->onTimer = [&](const std::shared_ptr<Timer>&) { GetParam().end(*window); };
  window->timer()->SetPeriod(6000);
  window->timer()->SetMode(1);
  window->ShowModal();
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(services->modalLoops, 1);
  EXPECT_EQ(std::chrono::system_clock::to_time_t(services->now) % 60, 6);
}

INSTANTIATE_TEST_SUITE_P(Endings, ShowModalTest,
                         ::testing::Values(ModalCase{"Hide", [](RecordingWindow& w) { w.Hide(); }},
                                           ModalCase{"Close",
                                                     [](RecordingWindow& w) { w.Close(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ShowModalRunsTheHookUntilItHidesTheWindow) {
  auto window = NewWindow("calwindow.calwindow");
  int steps = 0;
  // The hook runs once per modal step and hides the window on the second step, so the loop must
  // stop at exactly two steps.
  services->modalHook = [&] {
    if (++steps == 2) window->Hide();
  };
  window->timer()->SetPeriod(100);
  window->timer()->SetMode(2);
  window->ShowModal();
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(window->Visible());
}

TEST_F(WindowTest, MouseDownOnALabelWithoutHandlerGoesToTheWindow) {
  auto window = NewWindow();
  window->log.clear();
  // Label point (3,4) is logged by the window as 13,9. A click on "handled" goes only to its own
  // handler, and a null target passes 50,60 to the window unchanged.
  DispatchMouseDown(*window, window->label().get(), 3, 4);
  DispatchMouseDown(*window, window->ControlByName("handled").get(), 1, 2);
  DispatchMouseDown(*window, nullptr, 50, 60);
  EXPECT_THAT(window->log,
              ElementsAre("MouseDown 13,9", "Handled.MouseDown 1,2", "MouseDown 50,60"));
}

// Qt delivers the second click of a double click as a double-click event, not as a press.
TEST_F(WindowTest, EachClickOfADoubleClickIsAMouseDown) {
  auto window = NewWindow();
  window->log.clear();
  auto doubleClick = [](QWidget* target) {
    QPointF at(2, 3);
    // The event is a real Qt double-click, so the framework must turn it into a MouseDown. Point
    // (2,3) on the label gives 12,8, and on the client it gives 2,3.
    QMouseEvent event(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
  };
  doubleClick(window->label()->view()->widget);
  doubleClick(detail::ClientWidget(*window));
  EXPECT_THAT(window->log, ElementsAre("MouseDown 12,8", "MouseDown 2,3"));
}

TEST_F(WindowTest, ShiftAndContextualClickComeFromTheEventBeingHandled) {
  auto window = NewWindow();
  window->log.clear();
  Modifiers shift;
  shift.shift = true;
  DispatchMouseDown(*window, window->label().get(), 0, 0, MouseButton::Left, shift);
  DispatchMouseDown(*window, window->label().get(), 0, 0, MouseButton::Right);
  // The third click has no modifiers and must log no shift, which shows that modifiers are taken
  // per event and not kept from the first click.
  DispatchMouseDown(*window, window->label().get(), 0, 0, MouseButton::Left);
  DispatchKeyDown(*window, "a", shift);
  EXPECT_THAT(window->log, ElementsAre("MouseDown 10,5 shift", "MouseDown 10,5 contextual",
                                       "MouseDown 10,5", "KeyDown a shift"));
}

TEST_F(WindowTest, ActivateAndDeactivateReachTheWindow) {
  auto window = NewWindow();
  window->log.clear();
  DispatchActivate(*window, true);
  DispatchActivate(*window, false);
  EXPECT_THAT(window->log, ElementsAre("Activate", "Deactivate"));
}

TEST_F(WindowTest, LabelHoverRaisesEnterAndExit) {
  auto window = NewWindow();
  std::vector<std::string> seen;
  auto label = window->label();
  // Set installs the label's own handler. Toggling Underline lets the test see that each handler
  // ran on the label it was passed.
  label->MouseEnter.Set([&](const std::shared_ptr<Label>& l) {
    l->SetUnderline(true);
    seen.push_back("enter");
  });
  label->MouseExit.Set([&](const std::shared_ptr<Label>& l) {
    l->SetUnderline(false);
    seen.push_back("exit");
  });
  DispatchMouseEnter(*label);
  EXPECT_TRUE(label->Underline());
  DispatchMouseExit(*label);
  EXPECT_FALSE(label->Underline());
  EXPECT_THAT(seen, ElementsAre("enter", "exit"));
}

TEST_F(WindowTest, CloseBoxClosesOnlyWindowsThatHaveOne) {
  auto plain = NewWindow("Console.Console", kTimeWindow);
  // kTimeWindow has CloseButton false, so a user close is ignored. The About window has one, so a
  // user close closes it and removes it from the implicit lookup.
  CloseByUser(*plain);
  EXPECT_FALSE(plain->IsClosed());
  auto about = NewWindow("AboutWindow.AboutWindow", {{"CloseButton", true}});
  CloseByUser(*about);
  EXPECT_TRUE(about->IsClosed());
  EXPECT_EQ(GetImplicitWindow("AboutWindow.AboutWindow"), nullptr);
}

TEST_F(WindowTest, ContextualMenuPopsUpItsRowsAndReportsTheChoice) {
  auto window = NewWindow();
  window->log.clear();
  services->popupChoice = "Two & more";
  // popupChoice makes the fake popup pick that caption; after reset nothing is picked, so only the
  // first Open logs an Action. Both popups show the rows added at construction, since the log
  // records no new Menu.Open here.
  window->menu()->Open();
  services->popupChoice.reset();
  window->menu()->Open();
  ASSERT_EQ(services->popups.size(), 2u);
  ASSERT_EQ(services->popups[0].size(), 3u);
  EXPECT_TRUE(services->popups[0][1].separator);
  EXPECT_EQ(services->popups[0][2].caption, "Two & more");
  EXPECT_THAT(window->log, ElementsAre("Menu.Action Two & more"));
}

TEST_F(WindowTest, LabelShowsItsTextAndHelpTagLines) {
  auto window = NewWindow();
  auto label = window->label();
  SetProperties(
      *label,
      {{"Text", "12:34"}, {"HelpTag", "one\r\rtwo"}, {"TextFont", "System"}, {"TextAlign", 1}});
  auto* widget = qobject_cast<QLabel*>(label->view()->widget.data());
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->text(), QString("12:34"));
  EXPECT_EQ(widget->toolTip(), QString("one\n\ntwo"));
  EXPECT_TRUE(widget->alignment() & Qt::AlignHCenter);
}

// Qt must never be unwound through: a foreign exception comes out after the event was delivered,
// one of ours is reported and the click is over.
TEST_F(WindowTest, ExceptionsFromHandlersDoNotUnwindThroughQt) {
  auto window = NewWindow();
  auto label = window->label();
  label->MouseDown.Set([](const std::shared_ptr<Label>&, int32_t, int32_t) -> bool {
    throw std::logic_error("not ours");
  });
  // An exception of an unknown type leaves the dispatch call, while a NilObjectException is
  // handled by the framework and does not.
  EXPECT_THROW(DispatchMouseDown(*window, label.get(), 0, 0), std::logic_error);
  label->MouseDown.Set(
      [](const std::shared_ptr<Label>&, int32_t, int32_t) -> bool { throw NilObjectException(); });
  EXPECT_NO_THROW(DispatchMouseDown(*window, label.get(), 0, 0));
}

TEST_F(WindowTest, ScreenZeroIsTheMainScreenAndOthersAreNil) {
  EXPECT_EQ(NotNil(Screen(0)).AvailableTop(), 25);
  EXPECT_EQ(NotNil(Screen(0)).AvailableWidth(), 1920);
  EXPECT_EQ(Screen(1), nullptr);
  // Only index 0 maps to a screen; both a higher index and a negative one give null.
  EXPECT_EQ(Screen(-1), nullptr);
}

}  // namespace
}  // namespace fw::testing

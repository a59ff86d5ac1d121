#pragma once
// An alert presenter for tests: it writes down every alert asked for, with the window it was to
// cover, and answers either at once, with `autoAnswer`, or when the test calls answer(). Each
// alert is answered once at most; answering one that is already answered does nothing.

#include <VossaFeatures/AlertPresenter.h>

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace vossa::features {

class RecordingAlertPresenter final : public AlertPresenter {
 public:
  struct Request {
    Alert alert;
    QPointer<QWidget> window;
    Answer answer;
    bool answered = false;
  };

  // The answer given at once to every alert; none: alerts wait for answer().
  std::optional<AlertAnswer> autoAnswer;

  void present(const Alert& alert, QWidget* window, Answer answer) override {
    requests_.push_back(Request{alert, window, std::move(answer), false});
    if (autoAnswer) this->answer(requests_.size() - 1, *autoAnswer);
  }

  // Answers the alert at `index` (in the order asked), once; whether it was waiting.
  bool answer(std::size_t index, AlertAnswer answer) {
    if (index >= requests_.size() || requests_[index].answered) return false;
    requests_[index].answered = true;
    // The callback may ask for another alert: call a copy, not an element of the growing list.
    const Answer callback = requests_[index].answer;
    if (callback) callback(answer);
    return true;
  }
  // Answers the oldest waiting alert; whether there was one.
  bool answerNext(AlertAnswer answer) {
    for (std::size_t i = 0; i < requests_.size(); ++i)
      if (!requests_[i].answered) return this->answer(i, answer);
    return false;
  }

  const std::vector<Request>& requests() const { return requests_; }
  std::vector<Alert> alerts() const {
    std::vector<Alert> out;
    for (const Request& request : requests_) out.push_back(request.alert);
    return out;
  }

 private:
  std::vector<Request> requests_;
};

}  // namespace vossa::features

// One request, one reply: the meetings of a feed text for a month, or null.
import { answerRequest } from "../model/icalMonth.js";

self.onmessage = (event) => {
  self.postMessage(answerRequest(event.data));
};

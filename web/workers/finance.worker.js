// The statement import off the page's thread: one request, one reply.
import { packResult, requestFinance } from "../model/importReply.js";
import { importRows, readTable } from "../model/statement.js";

self.onmessage = async ({ data }) => {
  try {
    const result = importRows(requestFinance(data.f), await readTable(data.file), data.main);
    self.postMessage({ result: packResult(result) });
  } catch (error) {
    self.postMessage({ error: error instanceof Error ? error.message : "Не удалось прочитать файл." });
  }
};

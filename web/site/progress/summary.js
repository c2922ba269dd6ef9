// What the views need of a set of answers, kept with each chunk of them, until the analysis gives
// summaries of its own: the table of numbers that tableOf() makes, which merges by joining.
import { joinTables, tableOf, validTable } from './analysis.js';

export const SUMMARY_VERSION = 1;
export const summarise = (answers) => ({ ...tableOf(answers), version: SUMMARY_VERSION });
export const merge = (summaries) => ({ ...joinTables(summaries), version: SUMMARY_VERSION });
export const checkSummary = (s) =>
  s?.version === SUMMARY_VERSION && (validTable(s) || (s.count === 0 && s.cells?.length === 0));

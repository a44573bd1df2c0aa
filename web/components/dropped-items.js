// What a drop from another program becomes: one pending item for each
// dropped file or folder and each dragged web address, in the order dropped,
// waiting for a time. Both windows capture drops this way.
//
// A path or address already held by an open item is added again only when
// the user agrees; one that cannot be looked at is reported by name and
// left out, and the others go on.

import { checkDuplicate, detectItemType, getFileMetadata } from "../api.js";
import { lastPathSegment } from "../utils/file-utils.js";
import { askUser } from "./dialog.js";
import { showToast } from "./toast.js";

const TEXT_DUPLICATE = "This item already exists in Quorvel:";
const TEXT_ADD_AGAIN = "Add it again?";
const TEXT_ADD_AGAIN_BUTTON = "Add Again";
const TEXT_DROP_ERROR_LOG = "Drop error:";
const TEXT_DROP_FAILED = "Failed to process dropped file: ";

// Only open items count as duplicates: done and deleted ones are not listed.
function confirmDuplicate(first) {
  return askUser({ message: `${TEXT_DUPLICATE}\n"${first.title}"\n\n${TEXT_ADD_AGAIN}`, confirm: TEXT_ADD_AGAIN_BUTTON });
}

async function addedAgain(source) {
  const duplicates = await checkDuplicate(source);
  return duplicates.length === 0 || (await confirmDuplicate(duplicates[0]));
}

async function pendingFile(path) {
  const guess = await detectItemType(path);
  const facts = await getFileMetadata(path);
  if (!(await addedAgain(path))) return null;
  return {
    title: facts.file_name || lastPathSegment(path),
    item_type: guess.item_type,
    category: guess.category,
    source_path: path,
    file_name: facts.file_name,
    file_extension: facts.file_extension,
    file_size: facts.file_size,
  };
}

// A web address is titled with its page's title when the drag carried one.
async function pendingLink({ url, title }) {
  const guess = await detectItemType(url);
  if (!(await addedAgain(url))) return null;
  return { title: (typeof title === "string" && title.trim()) || url, item_type: guess.item_type, category: guess.category, source_path: url };
}

/**
 * The pending items of a drop report (`paths`, and `links` as { url, title }),
 * one after another; an empty list when nothing is left to add.
 */
export async function pendingFromDrop(payload) {
  const paths = Array.isArray(payload?.paths) ? payload.paths.filter((path) => typeof path === "string") : [];
  const links = Array.isArray(payload?.links) ? payload.links.filter((link) => typeof link?.url === "string") : [];
  const pending = [];
  const take = async (source, make) => {
    try {
      const item = await make();
      if (item) pending.push(item);
    } catch (error) {
      console.error(TEXT_DROP_ERROR_LOG, error);
      showToast(`${TEXT_DROP_FAILED}${source}`, "error");
    }
  };
  for (const path of paths) await take(path, () => pendingFile(path));
  for (const link of links) await take(link.url, () => pendingLink(link));
  return pending;
}

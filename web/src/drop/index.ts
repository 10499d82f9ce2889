export { DropZone, dragIdleMs } from './DropZone';
export { DropTray } from './DropTray';
export { ReplyQuoteTile, replyQuoteLength } from './ReplyQuoteTile';
export { NativeFileDrop, useNativeFileDrop } from './useNativeFileDrop';
export {
  addLinkOrText,
  captureScreenshotToTray,
  handleNativeDrop,
  resolveUploadProject,
  uploadChosenFiles,
} from './dropFlows';
export { dropKindIcons, dropKindIcon, formatFileSize } from './format';

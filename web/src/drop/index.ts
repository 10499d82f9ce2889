export { DropZone, dragIdleMs } from './DropZone';
export { DropTray } from './DropTray';
export { NativeFileDrop, useNativeFileDrop } from './useNativeFileDrop';
export {
  addLinkOrText,
  captureScreenshotToTray,
  handleNativeDrop,
  resolveUploadProject,
  uploadChosenFiles,
} from './dropFlows';
export { dropKindIcons, dropKindIcon, formatFileSize } from './format';

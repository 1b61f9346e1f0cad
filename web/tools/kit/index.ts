// What every tool builds on: props and results, controls, copying, files and validators.
export { fail, initialText, ok, type ToolProps, type ToolResult } from './types';
export { COPIED, COPY_FAILED, copyText } from './copyText';
export { useCopyStatus } from './useCopyStatus';
export {
    canvasToBlob,
    downloadBlob,
    downloadBytes,
    downloadCanvas,
    downloadText,
    useObjectUrls,
    usePreviewUrl,
    type ObjectUrls,
} from './download';
export { formatByteSize, kilobytes } from './byteSize';
export { codePointLength, splitLines, toWellFormed, utf8Bytes, utf8Text } from './text';
export { ErrorLine, StatusLine, ToolFrame, ToolNote, ToolRow } from './controls/layout';
export { PrimaryButton, SecondaryButton } from './controls/buttons';
export { ChoiceChips, Toggle, type Choice } from './controls/choices';
export {
    DateField,
    DecimalField,
    NumberField,
    SelectField,
    TextField,
    ToolTextArea,
} from './controls/fields';
export { ClearButton, CopyButton, ResultBlock, ToolStats, ToolTable } from './controls/output';
export { DropZone } from './controls/DropZone';
export { RangeField } from './controls/RangeField';
export * from './validators';
export { useToolOutput } from './useToolOutput';
export { useOwned } from './useOwned';
